// Menu choice 4, the statistics run: every angle of the first quadrant
// tallied in blocks of 256 with a progress dot each, then the worst and the
// average error; Escape abandons at the next dot.
#include "app/prompts.h"
#include "app/screens.h"
#include "measure/accuracy.h"

void error_statistics()
{
    move_cursor(25, 18);
    print_formatted("╔══════════════════════════╗");
    move_cursor(25, 19);
    print_formatted("║   Press <ESC> to quit.   ║");
    move_cursor(25, 20);
    print_formatted("╚══════════════════════════╝");
    move_cursor(1, 21);

    // A dot at the start of every block of 256 angles; the keyboard is
    // looked at only there, so Escape ends the run at the next dot.  Any
    // other key press is swallowed whole.
    ErrorTally tally;
    for (uint32_t first = 0; first < first_quadrant_angles; first += statistics_block) {
        put_char('.');
        if (key_waiting() && read_whole_key() == 27) return;
        tally_first_quadrant(tally, first, statistics_block);
    }
    move_cursor(15, 23);
    print_formatted("Worst error = %8.5f  Average error = %8.5f", tally.worst, first_quadrant_average(tally));
    wait_for_any_key();
}
