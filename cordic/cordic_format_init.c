/* The derivation of a member's tables from its W, P and N, in double
 * precision by the same expressions that give the published constants of
 * <cordic/cordic.h>.  The only floating point of the family: a firmware
 * build that holds its member as a constant leaves this file out. */
#include <cordic/cordic_format.h>

#include <math.h>

/* one / prod(sqrt(1 + 4^-i), i = 0..steps-1), rounded by adding 0.5 and
 * truncating.  The product is formed as (d + 1) / d with d = 4^i held
 * exactly in a double (to 4^26; beyond, 1 + 4^-i is 1 in double anyway). */
static int32_t derived_gain(int32_t one, int steps)
{
    double product = 1.0;
    double d = 1.0;
    int i;
    for (i = 0; i < steps; ++i) {
        product = (d + 1) * product / d;
        d = 4 * d;
    }
    return (int32_t)(one * (1.0 / sqrt(product)) + 0.5);
}

enum CordicFormatStatus cordic_format_derive(int value_bits, int angle_bits, int steps, CordicFormat* format)
{
    const double half_pi = 1.5707963267948966;
    CordicFormat f;
    double p = 1.0;
    int i;
    if (value_bits < CORDIC_FORMAT_MIN_BITS || value_bits > CORDIC_FORMAT_MAX_BITS) return CORDIC_FORMAT_BAD_VALUE_BITS;
    if (angle_bits < CORDIC_FORMAT_MIN_BITS || angle_bits > CORDIC_FORMAT_MAX_BITS) return CORDIC_FORMAT_BAD_ANGLE_BITS;
    if (steps < CORDIC_FORMAT_MIN_STEPS || steps > CORDIC_FORMAT_MAX_STEPS) return CORDIC_FORMAT_BAD_STEPS;

    f.value_bits = value_bits;
    f.angle_bits = angle_bits;
    f.steps = steps;
    f.value_register_bits = value_bits;
    f.angle_register_bits = angle_bits - 1;
    f.one = (int32_t)1 << (value_bits - 2);
    f.turn = (uint64_t)1 << angle_bits;
    f.angle_mask = (uint32_t)(f.turn - 1);
    f.quarter_turn = (int32_t)1 << (angle_bits - 2);
    f.gain = derived_gain(f.one, steps);
    /* arc_tan[i] = arctan(2^-i) as a fraction of a right angle, rounded by
     * adding 0.5 and truncating; zero beyond the member's steps. */
    for (i = 0; i < CORDIC_FORMAT_MAX_STEPS; ++i) {
        f.arc_tan[i] = i < steps ? (int32_t)(atan(1.0 / p) / half_pi * f.quarter_turn + 0.5) : 0;
        p = 2 * p;
    }
    *format = f;
    return CORDIC_FORMAT_OK;
}
