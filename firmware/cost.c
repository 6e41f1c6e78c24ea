/* What a call costs on a target, beside the C library's sine and cosine:
 * the board's counter (cycles or instructions, check_board.h) round
 * cordic_sin_cos, sin + cos in double and sinf + cosf in float, on the same
 * 256 angles (every 256th, offset by 85 so that no angle is a multiple of a
 * right angle), fewest and most of each.  For docs/performance.md, run by
 * scripts/targets.sh; the argument of the C library's calls is the angle in
 * radians, computed outside the measured stretch; each figure includes the
 * volatile load of the argument and store of the result, a few cycles. */
#include <math.h>

#include "cordic.h"
#include "tests/cross/check_print.h"

/* Each call reads its argument from and writes its result to volatile
 * memory inside the measured stretch, between the two reads of the counter
 * (themselves volatile), so that the compiler can move no call out of it. */
volatile uint16_t source_angle;
volatile double source_double;
volatile float source_float;
volatile int16_t sink_fixed;
volatile float sink_float;
volatile double sink_double;

#if defined(COST_MARKERS)
/* A function whose entries an instruction trace finds by its address, on a
 * board that keeps no counter (the Cortex-M boards under qemu): called
 * before each of the three stretches and after the last. */
__attribute__((noinline)) void cost_mark(void);
__attribute__((noinline)) void cost_mark(void)
{
    __asm__ volatile("");
}
#define MARK() cost_mark()
#else
#define MARK() ((void)0)
#endif

int main(void)
{
    uint32_t fewest[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t most[3] = {0, 0, 0};
    uint32_t k;
    uint32_t before;
    uint32_t overhead;
    board_start();
    before = board_counter();
    overhead = (board_counter() - before) & board_counter_mask;
    for (k = 0; k < 256; ++k) {
        const uint16_t angle = (uint16_t)(k * 256u + 85u);
        uint32_t spent[3];
        int16_t sine;
        int16_t cosine;
        int r;
        source_angle = angle;
        source_double = angle * (3.14159265358979323846 / CORDIC_HALF_TURN);
        source_float = (float)source_double;
        MARK();
        before = board_counter();
        cordic_sin_cos(source_angle, &sine, &cosine);
        sink_fixed = (int16_t)(sine + cosine);
        spent[0] = ((board_counter() - before) & board_counter_mask) - overhead;
        MARK();
#if defined(__SDCC)
        spent[1] = 0; /* SDCC has float alone */
#else
        before = board_counter();
        {
            const double radians = source_double;
            sink_double = sin(radians) + cos(radians);
        }
        spent[1] = ((board_counter() - before) & board_counter_mask) - overhead;
#endif
        MARK();
        before = board_counter();
        {
            const float radians = source_float;
            sink_float = sinf(radians) + cosf(radians);
        }
        spent[2] = ((board_counter() - before) & board_counter_mask) - overhead;
        MARK();
        for (r = 0; r < 3; ++r) {
            if (spent[r] < fewest[r]) fewest[r] = spent[r];
            if (spent[r] > most[r]) most[r] = spent[r];
        }
    }
    print_counts("cordic_sin_cos", fewest[0], most[0]);
    print_counts("sin + cos (double)", fewest[1], most[1]);
    print_counts("sinf + cosf (float)", fewest[2], most[2]);
    board_finish(0);
    return 0;
}
