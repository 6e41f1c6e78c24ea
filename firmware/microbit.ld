/* The BBC micro:bit's nRF51822 (a Cortex-M0), as qemu-system-arm -M
 * microbit emulates it: 256 KiB of flash at 0 for code and constants,
 * 16 KiB of RAM at 0x20000000 for data and the stack. */
MEMORY
{
    CODE (rx) : ORIGIN = 0x00000000, LENGTH = 256K
    DATA (rwx) : ORIGIN = 0x20000000, LENGTH = 16K
}

INCLUDE sections.ld
