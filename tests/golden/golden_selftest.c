/* The self-test a target runs over the generated C header: every row
 * against the routine under test.  Compiled as C99 with warnings as errors,
 * as a firmware build would. */
#include "golden_selftest.h"

#include "cordic_golden.h"

long cordic_golden_selftest(cordic_golden_routine routine)
{
    unsigned k;
    for (k = 0; k < CORDIC_GOLDEN_COUNT; ++k) {
        int16_t s = 0;
        int16_t c = 0;
        routine(cordic_golden[k].angle, &s, &c);
        if (s != cordic_golden[k].sine || c != cordic_golden[k].cosine) return (long)cordic_golden[k].angle + 1;
    }
    return 0;
}

unsigned cordic_golden_rows(void)
{
    return CORDIC_GOLDEN_COUNT;
}

unsigned cordic_golden_stride(void)
{
    return CORDIC_GOLDEN_STRIDE;
}
