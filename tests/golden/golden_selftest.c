/* The self-test a target runs over the generated C header of golden
 * vectors (at the default stride), written in plain C99 as a firmware
 * engineer would write it, here run against the engine through its C
 * header: every row must match, a port one unit out at one row must be
 * caught at that row, and a port that loses bit 0 of the angle must be
 * caught too.  Compiled with
 * warnings as errors, as a firmware build would be.  Exit status 0 when both
 * hold. */
#include <stdint.h>
#include <stdio.h>

#include <cordic/cordic.h>

#include "cordic_golden.h"

typedef void (*sin_cos_routine)(uint16_t angle, int16_t* sine, int16_t* cosine);

/* 0 when `routine` gives every row's sine and cosine, else the first
 * differing row plus one. */
static unsigned selftest(sin_cos_routine routine)
{
    unsigned k;
    for (k = 0; k < CORDIC_GOLDEN_COUNT; ++k) {
        int16_t s = 0;
        int16_t c = 0;
        routine(CORDIC_GOLDEN_READ(cordic_golden[k].angle), &s, &c);
        if (s != (int16_t)CORDIC_GOLDEN_READ(cordic_golden[k].sine) ||
            c != (int16_t)CORDIC_GOLDEN_READ(cordic_golden[k].cosine))
            return k + 1;
    }
    return 0;
}

/* A port that is one unit out on the cosine at row 300 of the header. */
#define FAULTY_ROW 300u
static void port_with_one_fault(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    cordic_sin_cos(angle, sine, cosine);
    if (angle == (uint16_t)(FAULTY_ROW * CORDIC_GOLDEN_STRIDE)) *cosine = (int16_t)(*cosine + 1);
}

/* A port that loses bit 0 of the angle: caught only where some row's angle
 * is odd. */
static void port_without_bit_0(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    cordic_sin_cos((uint16_t)(angle & 0xFFFEu), sine, cosine);
}

int main(void)
{
    const unsigned engine = selftest(cordic_sin_cos);
    const unsigned faulty = selftest(port_with_one_fault);
    const unsigned without_bit_0 = selftest(port_without_bit_0);
    if (CORDIC_GOLDEN_COUNT != (65536u + CORDIC_GOLDEN_STRIDE - 1) / CORDIC_GOLDEN_STRIDE) {
        printf("FAIL: %u rows for a stride of %u\n", CORDIC_GOLDEN_COUNT, CORDIC_GOLDEN_STRIDE);
        return 1;
    }
    if (engine != 0) {
        printf("FAIL: the engine differs from the header at row %u\n", engine - 1);
        return 1;
    }
    if (faulty != FAULTY_ROW + 1) {
        printf("FAIL: the port with a fault at row %u was stopped at %u\n", FAULTY_ROW, faulty);
        return 1;
    }
    if (without_bit_0 == 0) {
        printf("FAIL: a port that loses bit 0 of the angle passes at a stride of %u\n", CORDIC_GOLDEN_STRIDE);
        return 1;
    }
    printf("PASS: %u rows at a stride of %u; the fault at row %u found, and the lost bit 0 at row %u\n",
           CORDIC_GOLDEN_COUNT, CORDIC_GOLDEN_STRIDE, FAULTY_ROW, without_bit_0 - 1);
    return 0;
}
