/* The target's self-test over the generated C header of golden vectors,
 * written in plain C99 as a firmware engineer would write it: the routine
 * under test comes in as a function, so the same test runs on the board and
 * here against the engine. */
#ifndef CORDIC_GOLDEN_SELFTEST_H
#define CORDIC_GOLDEN_SELFTEST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*cordic_golden_routine)(uint16_t angle, int16_t* sine, int16_t* cosine);

/* 0 when `routine` gives every row's sine and cosine, else the angle of
 * the first row that differs plus one. */
long cordic_golden_selftest(cordic_golden_routine routine);

/* The header's CORDIC_GOLDEN_COUNT and CORDIC_GOLDEN_STRIDE. */
unsigned cordic_golden_rows(void);
unsigned cordic_golden_stride(void);

#ifdef __cplusplus
}
#endif

#endif
