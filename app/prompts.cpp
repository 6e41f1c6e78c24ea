#include "app/prompts.h"

#include "console/console.h"

void wait_for_any_key()
{
    move_cursor(24, 25);
    print_formatted("Press a key to continue ......");
    read_whole_key();
}
