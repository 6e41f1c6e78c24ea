/* What every bare program on the mps2-an386 board (a Cortex-M4, as
 * qemu-system-arm emulates it) does first and last: fill the data and zero
 * sections that firmware/mps2_an386.ld lays out, and end the emulator
 * through semihosting with an exit status.  The vector table names the
 * program's reset handler.  For C and C++. */
#ifndef CORDIC_FIRMWARE_BOARD_H
#define CORDIC_FIRMWARE_BOARD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
extern uint32_t __stack_top;
extern uint32_t __data_load__, __data_start__, __data_end__, __bss_start__, __bss_end__;
__attribute__((noreturn)) void reset_handler(void);
#ifdef __cplusplus
}
#endif

/* The initial data copied from its load address, the zero section cleared. */
static inline void board_fill_sections(void)
{
    const uint32_t* from = &__data_load__;
    uint32_t* to;
    for (to = &__data_start__; to < &__data_end__;) *to++ = *from++;
    for (to = &__bss_start__; to < &__bss_end__;) *to++ = 0;
}

/* SYS_EXIT_EXTENDED: ends the emulator with `status` as its exit status. */
__attribute__((noreturn)) static inline void board_exit(uint32_t status)
{
    const uint32_t block[2] = {0x20026, status}; /* ADP_Stopped_ApplicationExit, status */
    register uint32_t operation __asm__("r0") = 0x20;
    register const uint32_t* argument __asm__("r1") = block;
    __asm__ volatile("bkpt 0xab" : : "r"(operation), "r"(argument) : "memory");
    for (;;) {
    }
}

/* The vector table: the initial stack pointer, then the reset handler. */
struct BoardVectors {
    uint32_t* stack_top;
    void (*reset)(void);
};
#define BOARD_VECTOR_TABLE \
    __attribute__((section(".vectors"), used)) const struct BoardVectors board_vectors = {&__stack_top, reset_handler}

#endif
