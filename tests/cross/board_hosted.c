/* The check's board on an operating system (Linux under qemu-arm and
 * qemu-aarch64): the C library's standard output and exit, no counter. */
#include <stdlib.h>

#include "check_board.h"

const char board_counter_unit[] = "";
const uint32_t board_counter_mask = 0;

void board_start(void) {}

uint32_t board_counter(void)
{
    return 0;
}

void board_finish(int status)
{
    fflush(stdout);
    exit(status);
}
