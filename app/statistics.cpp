#include "app/prompts.h"
#include "app/screens.h"
#include "cordic/accuracy.h"
#include "cordic/cordic.h"

void error_statistics()
{
    move_cursor(25, 18);
    print_formatted("╔══════════════════════════╗");
    move_cursor(25, 19);
    print_formatted("║   Press <ESC> to quit.   ║");
    move_cursor(25, 20);
    print_formatted("╚══════════════════════════╝");
    move_cursor(1, 21);

    ErrorTally tally;
    for (uint16_t u = 0; u < cordic_tables.one; ++u) {
        tally_error(tally, difference_from_library(u, cordic_units_to_radians(u)));
        // A dot every 256 angles; the keyboard is looked at only here.
        if ((u & 0xFF) == 0) {
            put_char('.');
            if (key_waiting() && read_key() == 27) return;
        }
    }
    const double average = 0.5 * tally.total / cordic_tables.one;  // over 32,768 differences
    move_cursor(15, 23);
    print_formatted("Worst error = %8.5f  Average error = %8.5f", tally.worst, average);
    wait_for_any_key();
}
