/* The check's board on a RISC-V rv32imc processor, the qemu-system-riscv32
 * virt board with picolibc: standard output and exit through semihosting
 * (picolibc's semihost library, linked with --oslib=semihost), and the
 * counter of retired instructions (minstret, which qemu counts exactly when
 * run with -icount shift=0). */
#include <stdlib.h>

#include "tests/cross/check_board.h"

const char board_counter_unit[] = "instructions";
const uint32_t board_counter_mask = 0xFFFFFFFFu;

void board_start(void) {}

uint32_t board_counter(void)
{
    uint32_t count;
    /* The CSR instructions are their own extension to the assembler. */
    __asm__ volatile(".option push\n.option arch, +zicsr\ncsrr %0, minstret\n.option pop" : "=r"(count));
    return count;
}

void board_finish(int status)
{
    fflush(stdout);
    exit(status);
}
