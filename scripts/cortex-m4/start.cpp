// A bare Cortex-M4 program around the engine, for measuring it under
// qemu-system-arm (machine mps2-an386): the reset vector fills the data and
// zero sections, runs cordic_init, calls cordic_sin_cos on a few angles and
// leaves through semihosting with status 0 when 45 degrees gives
// (11586, 11585).  scripts/cortex-m4.sh builds and runs it.
#include <cstdint>

#include "cordic/cordic.h"

extern "C" {
extern uint32_t __stack_top;
extern uint32_t __data_load__, __data_start__, __data_end__, __bss_start__, __bss_end__;
[[noreturn]] void reset_handler();
}

namespace {

// The angles come through volatile memory, so that no call is computed at
// build time; the results go out the same way.
volatile uint16_t angles[] = {8192, 0, 10923, 16384, 40000, 65535};
volatile int16_t results[2 * (sizeof angles / sizeof angles[0])];

// SYS_EXIT_EXTENDED: ends the emulator with `status` as its exit status.
[[noreturn]] void semihosting_exit(uint32_t status)
{
    const uint32_t block[2] = {0x20026, status};  // ADP_Stopped_ApplicationExit, status
    register uint32_t operation asm("r0") = 0x20;
    register const uint32_t* argument asm("r1") = block;
    asm volatile("bkpt 0xab" : : "r"(operation), "r"(argument) : "memory");
    for (;;) {
    }
}

}  // namespace

// The vector table: the initial stack pointer, then the reset handler.
__attribute__((section(".vectors"), used))
const void* const vectors[2] = {&__stack_top, reinterpret_cast<const void*>(&reset_handler)};

void reset_handler()
{
    for (uint32_t *from = &__data_load__, *to = &__data_start__; to < &__data_end__;) *to++ = *from++;
    for (uint32_t* to = &__bss_start__; to < &__bss_end__;) *to++ = 0;

    cordic_init();
    for (unsigned i = 0; i < sizeof angles / sizeof angles[0]; ++i) {
        int16_t sine;
        int16_t cosine;
        cordic_sin_cos(angles[i], sine, cosine);
        results[2 * i] = sine;
        results[2 * i + 1] = cosine;
    }
    semihosting_exit(results[0] == 11586 && results[1] == 11585 ? 0 : 1);
}
