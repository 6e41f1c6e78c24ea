// The bench's menu and its five test screens.  Each test runs to its end and
// returns to the menu loop, which redraws the menu from a cleared screen.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "hexagon/hexagon.h"

// Draws the menu (rows 1 to 16, columns 26 to 51, hot keys in red) and
// returns the code of the key pressed, as read_whole_key gives it (0 for a
// key without a character code).
uint8_t show_menu();

// "The menu's keys are 1 to 6; 6 or Q quits.", from the menu's table, for
// the help.
std::string menu_keys_sentence();

// The menu loop: runs the chosen tests until a quit key, then clears the
// screen.  Returns the program's exit status (0).
int run_bench();

// Menu choices 1 and 2: one angle in whole degrees, or in CORDIC units,
// against the math library; written beneath the menu.
void check_degree_angle();
void check_cordic_angle();

// Menu choice 3: the differences for 0 to 89 degrees, one line per key, on a
// cleared screen; Escape stops.
void list_degree_series();

// Menu choice 4: every angle of the first quadrant, worst and average
// absolute difference, with a progress dot every 256 angles; Escape abandons.
void error_statistics();

// Menu choice 5: 1,000 fixed-point hexagons against 1,000 floating-point ones,
// in hundredths of a second; then both again for about 0.2 s on a monotonic
// clock, in nanoseconds per call.
void timing_comparison();

// Rows 22 and 23 of the timing screen, in order: the routine each times and
// the name the row gives it ("CORDIC", "C's"); the per-call row takes them
// in the same order.
struct TimedRoutine {
    const char* name;
    HexagonRoutine routine;
};
extern const TimedRoutine timing_rows[2];

// Hundredths of a second from `start` to `end` (both times of one day), as
// the low 16 bits of the difference: a span across midnight or of 327.68
// seconds or more comes out wrapped, as the clock gives it.
int16_t elapsed_hundredths(const ClockReading& start, const ClockReading& end);
