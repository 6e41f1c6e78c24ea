/* The same self-test over another member's generated C header (18/18/16,
 * 32-bit fields), in plain C99 with warnings as errors: the member named by
 * the header, derived with cordic_format_derive, must give every row, and a
 * port one unit out at one row must be caught at that row.  Exit status 0
 * when both hold. */
#include <stdint.h>
#include <stdio.h>

#include <cordic/cordic_format.h>

#include "cordic_golden_member.h"

static CordicFormat member;
static uint32_t faulty_angle = 0xFFFFFFFFu;

static void port_sin_cos(uint32_t angle, int32_t* sine, int32_t* cosine)
{
    cordic_format_sin_cos(&member, angle, sine, cosine);
    if (angle == faulty_angle) *sine += 1;
}

/* 0 when the port gives every row's sine and cosine, else the first
 * differing row plus one. */
static unsigned selftest(void)
{
    unsigned k;
    for (k = 0; k < CORDIC_GOLDEN_COUNT; ++k) {
        int32_t s, c;
        port_sin_cos(CORDIC_GOLDEN_READ(cordic_golden[k].angle), &s, &c);
        if (s != (int32_t)CORDIC_GOLDEN_READ(cordic_golden[k].sine) ||
            c != (int32_t)CORDIC_GOLDEN_READ(cordic_golden[k].cosine))
            return k + 1;
    }
    return 0;
}

#define FAULTY_ROW 30u

int main(void)
{
    unsigned exact, faulty;
    if (cordic_format_derive(CORDIC_GOLDEN_VALUE_BITS, CORDIC_GOLDEN_ANGLE_BITS, CORDIC_GOLDEN_STEPS, &member) !=
        CORDIC_FORMAT_OK) {
        printf("FAIL: the header's member %s is not a member\n", CORDIC_GOLDEN_FORMAT);
        return 1;
    }
    exact = selftest();
    faulty_angle = FAULTY_ROW * CORDIC_GOLDEN_STRIDE;
    faulty = selftest();
    if (CORDIC_GOLDEN_COUNT != (member.turn + CORDIC_GOLDEN_STRIDE - 1) / CORDIC_GOLDEN_STRIDE) {
        printf("FAIL: %u rows for a stride of %u\n", CORDIC_GOLDEN_COUNT, CORDIC_GOLDEN_STRIDE);
        return 1;
    }
    if (exact != 0) {
        printf("FAIL: the member %s differs from the header at row %u\n", CORDIC_GOLDEN_FORMAT, exact - 1);
        return 1;
    }
    if (faulty != FAULTY_ROW + 1) {
        printf("FAIL: the port with a fault at row %u was stopped at %u\n", FAULTY_ROW, faulty);
        return 1;
    }
    printf("PASS: %s, %u rows at a stride of %u; the fault at row %u found\n", CORDIC_GOLDEN_FORMAT,
           CORDIC_GOLDEN_COUNT, CORDIC_GOLDEN_STRIDE, FAULTY_ROW);
    return 0;
}
