/* The start-up of a bare Cortex-M program with the C library, on the
 * mps2-an386 board (a Cortex-M4) or the micro:bit (a Cortex-M0), each with
 * its own linker script: the reset handler fills the data and zero sections,
 * runs the C and C++ initialisers and main(), and ends the emulator with
 * main's status.  Standard output and exit() reach the host through
 * newlib's semihosting system calls (rdimon).  In C, which may call main. */
#include "firmware/board.h"

void __libc_init_array(void);
void initialise_monitor_handles(void);
int main(void);
void _init(void);
void _fini(void);

/* newlib's initialisers call these around the constructors, and the C++
 * run-time names the program's handle for its destructors; a bare program
 * that is never unloaded has nothing to add. */
void _init(void) {}
void _fini(void) {}
void* __dso_handle = 0;

BOARD_VECTOR_TABLE;

void reset_handler(void)
{
#if defined(__ARM_FP)
    /* A build for the floating-point unit (a Cortex-M4F): full access to
     * coprocessors 10 and 11 in CPACR before any floating-point
     * instruction. */
    *(volatile uint32_t*)0xE000ED88u |= 0xFu << 20;
    __asm__ volatile("dsb\n\tisb" ::: "memory");
#endif
    board_fill_sections();
    initialise_monitor_handles();
    __libc_init_array();
    board_exit((uint32_t)main());
}
