/* The engine's exhaustive check, one program for every target: the host's
 * emulated processors (32-bit ARM and AArch64 Linux), the bare Cortex-M0
 * and Cortex-M4 boards, the RISC-V rv32imc board, the ATmega328P and the
 * 8051.  Plain C99 on cordic.c's own header; each target's board file
 * (check_board.h) gives it standard output through putchar, a counter of
 * cycles or instructions where the simulator keeps one, and the end of the
 * run.
 *
 * For all 65,536 angles, cordic_sin_cos and cordic_sin_cos_many (eight
 * angles a call) must give exactly what the rotation written plainly gives:
 * the fold by comparisons, then if/else steps in 16-bit variables on the
 * arctangents written out again below.  The published tables are compared
 * with the same values.  Where the board counts, every call of
 * cordic_sin_cos is measured, and the figure is the same on every angle for
 * a constant-time routine.  With CHECK_AFTER_INIT (a build with cordic_init)
 * the calls are checked again after cordic_init has chosen its form, and
 * the batch at every count and offset.
 *
 * The last line says "PASS" or "FAILED", with the count of angles that
 * differ; the first differing angles are named before it. */
#include "cordic.h"

#include "check_print.h"

/* arctan(2^-i) in angle units, atan(2^-i) / (pi / 2) * 16384, rounded:
 * unrounded 8192, 4836.02, 2555.22, 1297.07, 651.05, 325.84, 162.96, 81.49,
 * 40.74, 20.37, 10.19, 5.09, 2.55, 1.27. */
static const int16_t expected_arc_tan[14] = {8192, 4836, 2555, 1297, 651, 326, 163, 81, 41, 20, 10, 5, 3, 1};
/* 16384 / prod(sqrt(1 + 4^-i), i = 0..13) = 9949.23, rounded. */
#define EXPECTED_GAIN 9949

static void print_signed(int16_t v)
{
    if (v < 0) {
        putchar('-');
        print_number((uint32_t)(-(int32_t)v));
    } else {
        print_number((uint32_t)v);
    }
}

/* The rotation written plainly. */
static void reference_sin_cos(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    int quadrant;
    uint16_t r;
    int16_t x = EXPECTED_GAIN;
    int16_t y = 0;
    int16_t z;
    int i;
    if (angle < 16384u) {
        quadrant = 1;
        r = angle;
    } else if (angle < 32768u) {
        quadrant = 2;
        r = (uint16_t)(32768u - angle);
    } else if (angle < 49152u) {
        quadrant = 3;
        r = (uint16_t)(angle - 32768u);
    } else {
        quadrant = 4;
        r = (uint16_t)(0u - angle);
    }
    z = (int16_t) - (int16_t)r;
    for (i = 0; i < 14; ++i) {
        const int16_t old_x = x;
        const int16_t old_y = y;
        if (z < 0) {
            z = (int16_t)(z + expected_arc_tan[i]);
            x = (int16_t)(old_x - (old_y >> i));
            y = (int16_t)(old_y + (old_x >> i));
        } else {
            z = (int16_t)(z - expected_arc_tan[i]);
            x = (int16_t)(old_x + (old_y >> i));
            y = (int16_t)(old_y - (old_x >> i));
        }
    }
    *cosine = (quadrant == 1 || quadrant == 4) ? x : (int16_t)-x;
    *sine = (quadrant == 1 || quadrant == 2) ? y : (int16_t)-y;
}

static int tables_are_expected(void)
{
    int i;
    if (cordic_tables.one != 16384u || cordic_tables.round_half != 8192u || cordic_tables.half_turn != 32768u ||
        cordic_tables.three_quarter_turn != 49152u || cordic_tables.gain != EXPECTED_GAIN)
        return 0;
    for (i = 0; i < 14; ++i)
        if (cordic_tables.arc_tan[i] != expected_arc_tan[i]) return 0;
    return 1;
}

static void report_difference(const char* call, uint16_t angle, int16_t sine, int16_t cosine, int16_t plain_sine,
                              int16_t plain_cosine)
{
    print_text("FAILED: angle ");
    print_number(angle);
    print_text(": ");
    print_text(call);
    print_text(" (");
    print_signed(sine);
    print_text(", ");
    print_signed(cosine);
    print_text(") plain (");
    print_signed(plain_sine);
    print_text(", ");
    print_signed(plain_cosine);
    print_text(")\n");
}

#define BATCH 8

/* Every angle through both calls; returns how many angles differ in
 * either, and measures the one call where the board counts. */
static uint32_t check_every_angle(uint32_t* fewest, uint32_t* most)
{
    uint32_t differ = 0;
    uint32_t first = 0;
    /* What reading the counter twice costs by itself. */
    const uint32_t before = board_counter();
    const uint32_t overhead = (board_counter() - before) & board_counter_mask;
    *fewest = 0xFFFFFFFFu;
    *most = 0;
    for (first = 0; first < 65536u; first += BATCH) {
        uint16_t angles[BATCH];
        int16_t sines[BATCH];
        int16_t cosines[BATCH];
        int k;
        for (k = 0; k < BATCH; ++k) angles[k] = (uint16_t)(first + (uint32_t)k);
        cordic_sin_cos_many(angles, sines, cosines, BATCH);
        for (k = 0; k < BATCH; ++k) {
            int16_t sine;
            int16_t cosine;
            int16_t plain_sine;
            int16_t plain_cosine;
            uint32_t start;
            uint32_t spent;
            int wrong = 0;
            start = board_counter();
            cordic_sin_cos(angles[k], &sine, &cosine);
            spent = ((board_counter() - start) & board_counter_mask) - overhead;
            if (spent < *fewest) *fewest = spent;
            if (spent > *most) *most = spent;
            reference_sin_cos(angles[k], &plain_sine, &plain_cosine);
            if (sine != plain_sine || cosine != plain_cosine) {
                if (differ < 3) report_difference("cordic_sin_cos", angles[k], sine, cosine, plain_sine, plain_cosine);
                wrong = 1;
            }
            if (sines[k] != plain_sine || cosines[k] != plain_cosine) {
                if (differ < 3)
                    report_difference("cordic_sin_cos_many", angles[k], sines[k], cosines[k], plain_sine, plain_cosine);
                wrong = 1;
            }
            differ += (uint32_t)wrong;
        }
    }
    return differ;
}

static int check(const char* when)
{
    uint32_t fewest;
    uint32_t most;
    const uint32_t differ = check_every_angle(&fewest, &most);
    print_text(differ ? "FAILED: " : "PASS: ");
    print_number(differ);
    print_text(" of 65536 angles differ from the plain form ");
    print_text(when);
    if (board_counter_unit[0]) {
        print_text("; ");
        print_number(fewest);
        if (most != fewest) {
            print_text(" to ");
            print_number(most);
            print_text(" ");
            print_text(board_counter_unit);
            print_text(" a call, not the same on every angle");
        } else {
            print_text(" ");
            print_text(board_counter_unit);
            print_text(" a call on every angle");
        }
    }
    print_text("\n");
    return differ == 0;
}

#if defined(CHECK_AFTER_INIT)
/* The batch works a register (or several) at a time where the processor has
 * SIMD registers and finishes the rest apart: every count from 0 to 100, on
 * arrays at different offsets from each other and from any register
 * boundary, angles that step by an odd amount; guard entries round the
 * outputs must stay as they were. */
#define MOST 100
#define PAD 8
static int check_every_count(void)
{
    static uint16_t angle_buffer[MOST + 2 * PAD];
    static int16_t sine_buffer[MOST + 2 * PAD];
    static int16_t cosine_buffer[MOST + 2 * PAD];
    static const int offsets[4][3] = {{0, 0, 0}, {1, 3, 5}, {7, 2, 1}, {3, 0, 6}};
    const int16_t guard = 0x2A2A;
    int o;
    int count;
    int k;
    for (o = 0; o < 4; ++o) {
        for (count = 0; count <= MOST; ++count) {
            uint16_t* angles = angle_buffer + offsets[o][0];
            int16_t* sines = sine_buffer + offsets[o][1];
            int16_t* cosines = cosine_buffer + offsets[o][2];
            for (k = 0; k < MOST + 2 * PAD; ++k) sine_buffer[k] = cosine_buffer[k] = guard;
            for (k = 0; k < count; ++k) angles[k] = (uint16_t)(40503u * (uint16_t)(k + count) + 16383u);
            cordic_sin_cos_many(angles, sines, cosines, (size_t)count);
            for (k = 0; k < MOST + 2 * PAD; ++k) {
                const int inside_sines = k >= offsets[o][1] && k < offsets[o][1] + count;
                const int inside_cosines = k >= offsets[o][2] && k < offsets[o][2] + count;
                if ((!inside_sines && sine_buffer[k] != guard) || (!inside_cosines && cosine_buffer[k] != guard)) {
                    print_text("FAILED: cordic_sin_cos_many of ");
                    print_number((uint32_t)count);
                    print_text(" angles wrote outside its arrays\n");
                    return 0;
                }
            }
            for (k = 0; k < count; ++k) {
                int16_t plain_sine;
                int16_t plain_cosine;
                reference_sin_cos(angles[k], &plain_sine, &plain_cosine);
                if (sines[k] != plain_sine || cosines[k] != plain_cosine) {
                    report_difference("cordic_sin_cos_many", angles[k], sines[k], cosines[k], plain_sine, plain_cosine);
                    print_text("FAILED: in a batch of ");
                    print_number((uint32_t)count);
                    print_text(", entry ");
                    print_number((uint32_t)k);
                    print_text("\n");
                    return 0;
                }
            }
        }
    }
    print_text("PASS: every count from 0 to 100 at four offsets\n");
    return 1;
}
#endif

int main(void)
{
    int passed = 1;
    board_start();
    if (!tables_are_expected()) {
        print_text("FAILED: the published tables differ from the expected ones\n");
        passed = 0;
    }
    passed &= check("(the portable form)");
#if defined(CHECK_AFTER_INIT)
    cordic_init();
    passed &= check("(the form cordic_init chose)");
    passed &= check_every_count();
#endif
    board_finish(passed ? 0 : 1);
    return passed ? 0 : 1;
}
