// What the test screens share beyond the console: the "Press a key to
// continue" prompt that ends a check, the statistics and the timing.
#include "app/prompts.h"

#include "console/console.h"

void wait_for_any_key()
{
    move_cursor(24, 25);
    print_formatted("Press a key to continue ......");
    read_whole_key();
}
