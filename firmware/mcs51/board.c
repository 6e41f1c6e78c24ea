/* The check's board on an 8051 (SDCC's large model, run under its s51
 * simulator): standard output through the serial port, which s51 writes to
 * a file (-S out=...); Timer 0 as a 16-bit counter of machine cycles (one
 * every twelve clocks), held while it is read, which measures any stretch
 * shorter than 65,536 of them exactly; the end of the run through s51's simulator interface, a
 * byte of external memory at 0xFFFF (-I if=xram[0xffff]) to which 's'
 * stops the simulation. */
#include <8051.h>

#include "tests/cross/check_board.h"

const char board_counter_unit[] = "machine cycles";
const uint32_t board_counter_mask = 0xFFFFu;

static volatile __xdata __at(0xFFFF) unsigned char simulator_interface;

int putchar(int c)
{
    SBUF = (unsigned char)c;
    while (!TI) {
    }
    TI = 0;
    return c;
}

void board_start(void)
{
    /* Serial mode 1 at a rate from Timer 1; the simulator takes each byte
     * as it is written, so the rate only paces the program. */
    SCON = 0x50;
    TMOD = 0x21; /* Timer 1 auto-reload for the serial port, Timer 0 16-bit */
    TH1 = 0xFF;
    TR1 = 1;
    TH0 = 0;
    TL0 = 0;
    TR0 = 1;
}

uint32_t board_counter(void)
{
    /* Held while its two halves are read, so that the read costs the same
     * every time. */
    uint16_t count;
    TR0 = 0;
    count = (uint16_t)TH0 << 8 | TL0;
    TR0 = 1;
    return count;
}

void board_finish(int status)
{
    (void)status;
    simulator_interface = 's';
    for (;;) {
    }
}
