// The smallest program around the engine on a Cortex-M4, for its size
// figures (firmware/size.cmake): its reset handler calls cordic_sin_cos on a
// few angles and never cordic_init, so no floating point is linked; no C
// library start-up, no standard output.  It ends the emulator with status 0
// when 45 degrees gives (11586, 11585).
#include <cordic/cordic.h>

#include <cstdint>

#include "firmware/board.h"

namespace {

// The angles come through volatile memory, so that no call is computed at
// build time; the results go out the same way.
volatile uint16_t angles[] = {8192, 0, 10923, 16384, 40000, 65535};
volatile int16_t results[2 * (sizeof angles / sizeof angles[0])];

}  // namespace

BOARD_VECTOR_TABLE;

void reset_handler()
{
    board_fill_sections();
    for (unsigned i = 0; i < sizeof angles / sizeof angles[0]; ++i) {
        int16_t sine;
        int16_t cosine;
        cordic_sin_cos(angles[i], &sine, &cosine);
        results[2 * i] = sine;
        results[2 * i + 1] = cosine;
    }
    board_exit(results[0] == 11586 && results[1] == 11585 ? 0 : 1);
}
