/* The check's board on an ATmega328P (run under simavr): standard output
 * through USART0, which simavr shows on its own standard output, from
 * before main; Timer 1 counting every cycle (no prescaler), read as 16 bits
 * and widened, which measures any stretch shorter than 65,536 cycles
 * exactly; the end of the run, or of main, as the processor asleep with
 * interrupts off, where simavr stops. */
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

/* Standard output is ready before main, for a program that prints without
 * board_start (the golden vectors' self-test). */
__attribute__((constructor)) static void open_output(void)
{
    UCSR0B = (1 << TXEN0);
    stdout = &output;
}

/* After main returns or exit(), the processor asleep with interrupts off,
 * where simavr stops (avr-libc would otherwise spin for ever). */
__attribute__((naked, used, section(".fini1"))) static void stop_simulator(void)
{
    cli();
    sleep_mode();
}

void board_start(void)
{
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
