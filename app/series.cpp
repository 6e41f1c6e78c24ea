// Menu choice 3, the listing: the differences from the math library for 0
// to 89 degrees, one line per key press, scrolling under its banner.
#include "app/screens.h"
#include "measure/accuracy.h"

void list_degree_series()
{
    clear_screen();
    move_cursor(14, 1);
    print_formatted("╔═══════════════════════════════════════════════╗");
    move_cursor(14, 2);
    print_formatted("║   Press <SPACE> to continue, <ESC> to quit.   ║");
    move_cursor(14, 3);
    print_formatted("╚═══════════════════════════════════════════════╝");
    move_cursor(1, 5);
    // After row 25 the screen scrolls and the banner goes off the top.
    for (uint16_t degrees = 0; degrees <= 89; ++degrees) {
        const Difference d = difference_from_library(degrees_to_angle(degrees), degrees_to_radians(degrees));
        print_formatted("%3u deg : dSin = %8.5f   dCos = %8.5f\n", degrees, d.sine, d.cosine);
        // One line per key press, whatever the key.
        if (read_whole_key() == 27) return;
    }
}
