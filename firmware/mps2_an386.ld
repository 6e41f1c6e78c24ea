/* The mps2-an386 board's memory, as qemu-system-arm emulates it: 4 MiB at 0
 * for code and constants, 4 MiB at 0x20000000 for data and the stack (at
 * the top, growing down; the heap grows up from `end`). */
MEMORY
{
    CODE (rx) : ORIGIN = 0x00000000, LENGTH = 4M
    DATA (rwx) : ORIGIN = 0x20000000, LENGTH = 4M
}

INCLUDE sections.ld
