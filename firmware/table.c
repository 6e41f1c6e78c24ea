/* The engine's results read from a table instead of computed: the first
 * quadrant's 16,385 pairs (x, y) that the rotation ends with (65,540 bytes,
 * written from the engine itself by firmware/table_make.c), folded and
 * unfolded as the engine does.  The program compares the table's sine and
 * cosine with cordic_sin_cos on every one of the 65,536 angles, then times
 * one call of each through the board's counter on cost.c's 256 angles
 * (every 256th, from 85), fewest and most.  Run by scripts/targets.sh.
 *
 * On the AVR the table sits in program memory, across the first 64 KB, read
 * with ELPM (pgm_read_dword_far); elsewhere it is plain constant data. */
#include "cordic.h"
#include "tests/cross/check_print.h"

#if defined(__AVR__)
#include <avr/pgmspace.h>
#endif

/* 16,385 pairs, x then y, for the folded angles 0 to 16384 (an assembler
 * file: avr-gcc takes no C object over 32,767 bytes). */
extern const int16_t cordic_table_pairs[];

static void table_sin_cos(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    const uint16_t quadrant = (uint16_t)(angle >> (CORDIC_ANGLE_BITS - 2));
    const uint16_t low = (uint16_t)(angle & (CORDIC_ONE - 1));
    /* The engine's fold, without branches: r = 16384 - low in quadrants 1
     * and 3, low in 0 and 2. */
    const uint16_t mirror = (uint16_t)(0u - (quadrant & 1u));
    const uint16_t r = (uint16_t)(((low ^ mirror) - mirror) + (mirror & (unsigned)CORDIC_ONE));
    const uint16_t negate_cos = (uint16_t)(0u - (((quadrant + 1u) >> 1) & 1u));
    const uint16_t negate_sin = (uint16_t)(0u - (quadrant >> 1));
    uint16_t x;
    uint16_t y;
#if defined(__AVR__)
    const uint32_t pair = pgm_read_dword_far(pgm_get_far_address(cordic_table_pairs) + 4u * (uint32_t)r);
    x = (uint16_t)pair;
    y = (uint16_t)(pair >> 16);
#else
    x = (uint16_t)cordic_table_pairs[2u * r];
    y = (uint16_t)cordic_table_pairs[2u * r + 1u];
#endif
    *cosine = (int16_t)((x ^ negate_cos) - negate_cos);
    *sine = (int16_t)((y ^ negate_sin) - negate_sin);
}

/* As in cost.c: the argument and result through volatile memory inside the
 * measured stretch, so that no call moves out of it. */
volatile uint16_t source_angle;
volatile int16_t sink_fixed;

int main(void)
{
    uint32_t fewest[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t most[2] = {0, 0};
    uint32_t differ = 0;
    uint32_t angle;
    uint32_t k;
    uint32_t before;
    uint32_t overhead;
    board_start();
    for (angle = 0; angle < (uint32_t)1 << CORDIC_ANGLE_BITS; ++angle) {
        int16_t sine;
        int16_t cosine;
        int16_t table_sine;
        int16_t table_cosine;
        cordic_sin_cos((uint16_t)angle, &sine, &cosine);
        table_sin_cos((uint16_t)angle, &table_sine, &table_cosine);
        if (sine != table_sine || cosine != table_cosine) {
            if (differ < 4) {
                print_text("angle ");
                print_number(angle);
                print_text(" differs\n");
            }
            ++differ;
        }
    }
    print_text("the table against cordic_sin_cos: ");
    print_number(differ);
    print_text(" of 65536 angles differ\n");
    before = board_counter();
    overhead = (board_counter() - before) & board_counter_mask;
    for (k = 0; k < 256; ++k) {
        uint32_t spent[2];
        int16_t sine;
        int16_t cosine;
        int r;
        source_angle = (uint16_t)(k * 256u + 85u);
        before = board_counter();
        cordic_sin_cos(source_angle, &sine, &cosine);
        sink_fixed = (int16_t)(sine + cosine);
        spent[0] = ((board_counter() - before) & board_counter_mask) - overhead;
        before = board_counter();
        table_sin_cos(source_angle, &sine, &cosine);
        sink_fixed = (int16_t)(sine + cosine);
        spent[1] = ((board_counter() - before) & board_counter_mask) - overhead;
        for (r = 0; r < 2; ++r) {
            if (spent[r] < fewest[r]) fewest[r] = spent[r];
            if (spent[r] > most[r]) most[r] = spent[r];
        }
    }
    print_counts("cordic_sin_cos", fewest[0], most[0]);
    print_counts("the table", fewest[1], most[1]);
    board_finish(differ != 0);
    return 0;
}
