/* What the engine's exhaustive check (engine_check.c) needs from the target
 * it runs on, given by one board file a target: standard output through
 * putchar (<stdio.h>), a counter, and the end of the run. */
#ifndef CORDIC_CHECK_BOARD_H
#define CORDIC_CHECK_BOARD_H

#include <stdint.h>
#include <stdio.h>

/* Makes standard output and the counter ready. */
void board_start(void);

/* The simulator's count of cycles or instructions so far, or 0 where the
 * target keeps none; it wraps at board_counter_mask + 1 (a counter of
 * fewer than 32 bits measures any stretch shorter than its range). */
uint32_t board_counter(void);
extern const uint32_t board_counter_mask;

/* What board_counter counts, "cycles" or "instructions"; empty where it
 * counts nothing. */
extern const char board_counter_unit[];

/* Ends the run with `status` (0 when everything agreed), where the target
 * has an exit status. */
void board_finish(int status);

#endif
