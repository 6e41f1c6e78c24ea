/* The check's board on an ATmega328P (run under simavr): standard output
 * through USART0, which simavr shows on its own standard output; Timer 1
 * counting every cycle (no prescaler), read as 16 bits and widened, which
 * measures any stretch shorter than 65,536 cycles exactly; the end of the
 * run as the processor asleep with interrupts off, where simavr stops. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

#include "tests/cross/check_board.h"

const char board_counter_unit[] = "cycles";
const uint32_t board_counter_mask = 0xFFFFu;

static int put(char c, FILE* stream)
{
    (void)stream;
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (uint8_t)c;
    return 0;
}

static FILE output = FDEV_SETUP_STREAM(put, NULL, _FDEV_SETUP_WRITE);

void board_start(void)
{
    UCSR0B = (1 << TXEN0);
    stdout = &output;
    TCCR1A = 0;
    TCCR1B = (1 << CS10);
}

uint32_t board_counter(void)
{
    return TCNT1;
}

void board_finish(int status)
{
    (void)status;
    cli();
    sleep_mode();
}
