/* Printing for the programs that run on a target's board (engine_check.c,
 * firmware/cost.c and firmware/table.c), through putchar alone, which is
 * all check_board.h gives.  print_text and print_number are plain static
 * functions, as each program had them: made inline they move table.c's
 * measured figures by a few cycles.  print_counts is inline so that a
 * program that does not call it builds without an unused-function warning. */
#ifndef CORDIC_CHECK_PRINT_H
#define CORDIC_CHECK_PRINT_H

#include <stdint.h>

#include "check_board.h"

static void print_text(const char* text)
{
    while (*text) putchar(*text++);
}

/* `n` in decimal. */
static void print_number(uint32_t n)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    while (count) putchar(digits[--count]);
}

/* One measured figure's line: "NAME: FEWEST UNIT", or "NAME: FEWEST to
 * MOST UNIT" where the two differ, in the unit of the board's counter. */
static inline void print_counts(const char* name, uint32_t fewest, uint32_t most)
{
    print_text(name);
    print_text(": ");
    print_number(fewest);
    if (most != fewest) {
        print_text(" to ");
        print_number(most);
    }
    print_text(" ");
    print_text(board_counter_unit);
    print_text("\n");
}

#endif
