/* The family's rotation, integer-only: any member's sine and cosine from
 * its CordicFormat, and the default member as a constant of the library.
 * The tables' derivation, the one use of floating point, is in
 * cordic_format_init.c. */
#include <cordic/cordic_format.h>

const CordicFormat cordic_format_default = {
    CORDIC_FORMAT_DEFAULT_VALUE_BITS,
    CORDIC_FORMAT_DEFAULT_ANGLE_BITS,
    CORDIC_FORMAT_DEFAULT_STEPS,
    CORDIC_FORMAT_DEFAULT_VALUE_BITS,
    CORDIC_FORMAT_DEFAULT_ANGLE_BITS - 1,
    CORDIC_ONE,
    (uint64_t)1 << CORDIC_FORMAT_DEFAULT_ANGLE_BITS,
    (uint32_t)(((uint64_t)1 << CORDIC_FORMAT_DEFAULT_ANGLE_BITS) - 1),
    CORDIC_ONE,
    CORDIC_GAIN,
    CORDIC_ARC_TAN_TABLE,
};

/* v >> i as an arithmetic shift (rounding towards minus infinity), which
 * C99 leaves to the implementation for a negative v; compilers make it one
 * shift instruction. */
static int32_t shift_right(int32_t v, int i)
{
    return v >= 0 ? v >> i : ~(~v >> i);
}

/* The rotation without branches on the data, as the engine's: step i's
 * direction is a mask m (0 or -1) from the sign of z, and
 *   x - (y >> i)  or  x + (y >> i)   is   (x - m) + ((y ^ m) >> i),
 *   y + (x >> i)  or  y - (x >> i)   is   (y + m) - ((x ^ m) >> i),
 *   z + a         or  z - a          is   z - a + (m & 2a),
 * since an arithmetic shift commutes with the complement.  Every register
 * stays within the member's widths (see <cordic/cordic_format.h>), all
 * below 32 bits. */
static void rotate(const CordicFormat* f, uint32_t angle, int32_t* sine, int32_t* cosine)
{
    const int quadrant_shift = f->angle_bits - 2;
    const uint32_t reduced = angle & f->angle_mask;
    const int32_t quadrant = (int32_t)(reduced >> quadrant_shift);
    const int32_t low = (int32_t)(reduced & (uint32_t)(f->quarter_turn - 1));
    /* Quadrants 1 and 3 (counting from 0) are mirrored: r = quarter_turn -
     * low, so the quarter turns themselves give r = quarter_turn. */
    const int32_t mirror = -(quadrant & 1);
    const int32_t r = ((low ^ mirror) - mirror) + (mirror & f->quarter_turn);

    int32_t x = f->gain;
    int32_t y = 0;
    int32_t z = -r; /* the angle still to turn, negated */
    int i;
    for (i = 0; i < f->steps; ++i) {
        const int32_t m = -(int32_t)(z < 0); /* -1: counter-clockwise */
        const int32_t a = f->arc_tan[i];
        const int32_t next_x = (x - m) + shift_right(y ^ m, i);
        const int32_t next_y = (y + m) - shift_right(x ^ m, i);
        x = next_x;
        y = next_y;
        z = z - a + (m & (2 * a));
    }

    /* Unfold: the cosine is negative in quadrants 1 and 2, the sine in 2
     * and 3. */
    {
        const int32_t negate_cos = -(((quadrant + 1) >> 1) & 1);
        const int32_t negate_sin = -(quadrant >> 1);
        *cosine = (x ^ negate_cos) - negate_cos;
        *sine = (y ^ negate_sin) - negate_sin;
    }
}

void cordic_format_sin_cos(const CordicFormat* format, uint32_t angle, int32_t* sine, int32_t* cosine)
{
    rotate(format, angle, sine, cosine);
}

/* The rotation of many angles a group of lanes at a time, the loops over
 * the lanes inside the loop over the steps (format_lanes.h): 16 lanes, four
 * SSE2 registers a value on any x86-64 (NEON on AArch64), about four times
 * the speed of one angle at a time. */
#define LANES 16
#define LANES_ATTRIBUTES
#define ROTATE_LANES rotate_lanes
#define MANY_IN_LANES many_in_lanes
#include "format_lanes.h"

#if defined(__GNUC__) && defined(__x86_64__)
/* The same loops built for AVX2 (16 lanes, two registers a value) and for
 * AVX-512 (32 lanes: two registers a value, whose steps overlap), chosen by
 * the processor at run time: about 6 and 10 times the speed of one angle at
 * a time. */
#define CHOOSES_LANES 1
#define LANES 16
#define LANES_ATTRIBUTES __attribute__((target("avx2")))
#define ROTATE_LANES rotate_lanes_avx2
#define MANY_IN_LANES many_in_lanes_avx2
#include "format_lanes.h"

#define LANES 32
#define LANES_ATTRIBUTES __attribute__((target("avx512f")))
#define ROTATE_LANES rotate_lanes_avx512
#define MANY_IN_LANES many_in_lanes_avx512
#include "format_lanes.h"
#endif

void cordic_format_sin_cos_many(const CordicFormat* format, const uint32_t* angles, int32_t* sines, int32_t* cosines,
                                size_t count)
{
#if defined(CHOOSES_LANES)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) {
        many_in_lanes_avx512(format, angles, sines, cosines, count);
        return;
    }
    if (__builtin_cpu_supports("avx2")) {
        many_in_lanes_avx2(format, angles, sines, cosines, count);
        return;
    }
#endif
    many_in_lanes(format, angles, sines, cosines, count);
}

void cordic_format_sin_cos16(const CordicFormat* format, uint16_t angle, int16_t* sine, int16_t* cosine)
{
    int32_t s, c;
    rotate(format, angle, &s, &c);
    *sine = (int16_t)s;
    *cosine = (int16_t)c;
}

void cordic_format_sin_cos_many16(const CordicFormat* format, const uint16_t* angles, int16_t* sines, int16_t* cosines,
                                  size_t count)
{
    size_t k;
    for (k = 0; k < count; ++k) cordic_format_sin_cos16(format, angles[k], &sines[k], &cosines[k]);
}

int cordic_format_useful_steps(int value_bits, int angle_bits)
{
    return (value_bits > angle_bits ? value_bits : angle_bits) - 2;
}
