/* The portable engine: the published tables and the rotation, in plain C99
 * that needs only <stdint.h> and <stddef.h> (through cordic.h): no floating
 * point, no allocation, no I/O.  This file and include/cordic/cordic.h are
 * the whole engine for a firmware: compile them with any C99 compiler and
 * call cordic_sin_cos.  cordic_init, the check of the tables in floating
 * point and the choice of SIMD form, is in cordic_init.cpp, which a firmware
 * leaves out.
 *
 * Built by the project's CMake (CORDIC_WITH_FORMS) for a processor that has
 * SIMD forms beside this file (x86-64, AArch64), the two calls go through
 * pointers that cordic_init sets to the form it chose, and this file's own
 * rotation keeps the names cordic_sin_cos_portable and
 * cordic_sin_cos_many_portable; everywhere else the calls are the rotation
 * itself. */
#include "cordic.h"

/* The steps shift negative values right and need the shift to be
 * arithmetic (the sign copied in), which C leaves to the compiler; every
 * compiler this engine is proven with does so, and a compiler that did not
 * stops here. */
typedef char cordic_needs_arithmetic_shift[(-9 >> 1) == -5 ? 1 : -1];

/* Constant: filled in when the program is loaded, before any code runs. */
CORDIC_API const CordicTables cordic_tables = {
    CORDIC_ONE, CORDIC_ROUND_HALF, CORDIC_HALF_TURN, CORDIC_THREE_QUARTER_TURN, CORDIC_GAIN, CORDIC_ARC_TAN_TABLE,
};

/* The rotation is written without branches on the data, so that every angle
 * costs the same.  The direction of step i is a sign mask m (0 or -1), z
 * shifted right by 15 (z stays within +-24,576); with it
 *   x - (y >> i)  or  x + (y >> i)   is   (x - m) + ((y ^ m) >> i),
 *   y + (x >> i)  or  y - (x >> i)   is   (y + m) - ((x ^ m) >> i),
 *   z + a         or  z - a          is   z - a + (m & 2a),
 * using that an arithmetic shift commutes with the complement (~v >> i is
 * ~(v >> i)).  The results are bit-identical to the plain if/else form of
 * the steps for every angle.
 *
 * x, y and z are int_fast16_t (at most 32 bits): no step takes x or y
 * beyond +-16388, and no intermediate beyond 24,576 in magnitude (z - a with
 * z = -16384 and a = 8192), so any width of 16 bits or more gives the same
 * bits.  Each step
 * is written out, so that every shift is by a constant (a processor without
 * a barrel shifter then runs no shift loop) and every arctangent is a
 * constant the compiler can fold. */
#if INT_FAST16_MAX > 0x7FFFFFFF
/* A 64-bit processor's "fast" type: 32 bits are as fast and let a
 * vectorising compiler fit twice the angles in a register. */
typedef int32_t cordic_word;
#else
typedef int_fast16_t cordic_word;
#endif

/* The shift that leaves an angle's quadrant (its top two bits), and the
 * one that leaves only the sign of a 16-bit register. */
#define CORDIC_QUADRANT_SHIFT (CORDIC_ANGLE_BITS - 2)
#define CORDIC_SIGN_SHIFT (CORDIC_VALUE_BITS - 1)

/* Folds `angle` into the first quadrant: its top two bits are the quadrant
 * (0 to 3); quadrants 1 and 3 are mirrored, r = 16384 - (angle mod 16384),
 * which gives r = 16384 for the angles 16384 and 49152.  z starts as -r: the
 * angle still to turn, negated. */
#define CORDIC_FOLD(angle, quadrant, z)                                                \
    do {                                                                               \
        const cordic_word low_ = (cordic_word)((angle) & (CORDIC_ONE - 1));            \
        const cordic_word mirror_ = (cordic_word)(-((quadrant)&1));                    \
        (z) = (cordic_word)(-(((low_ ^ mirror_) - mirror_) + (mirror_ & CORDIC_ONE))); \
    } while (0)

/* Step i: turns x and y toward z = 0 by arctan(2^-i). */
#define CORDIC_STEP(i)                                                           \
    do {                                                                         \
        const cordic_word m_ = (cordic_word)(z >> CORDIC_SIGN_SHIFT);            \
        const cordic_word a_ = cordic_tables.arc_tan[i];                         \
        const cordic_word next_x_ = (cordic_word)((x - m_) + ((y ^ m_) >> (i))); \
        y = (cordic_word)((y + m_) - ((x ^ m_) >> (i)));                         \
        x = next_x_;                                                             \
        z = (cordic_word)(z - a_ + (m_ & (2 * a_)));                             \
    } while (0)

/* The first `steps` of the fourteen steps, in order. */
#define CORDIC_STEP_IF_COUNTED(i) \
    if ((i) < steps) CORDIC_STEP(i)

/* Every step, 0 to 13, each given to STEP. */
#define CORDIC_EACH_STEP(STEP) \
    STEP(0);                   \
    STEP(1);                   \
    STEP(2);                   \
    STEP(3);                   \
    STEP(4);                   \
    STEP(5);                   \
    STEP(6);                   \
    STEP(7);                   \
    STEP(8);                   \
    STEP(9);                   \
    STEP(10);                  \
    STEP(11);                  \
    STEP(12);                  \
    STEP(13)

/* Unfolds: the cosine is negative in quadrants 1 and 2, the sine in 2 and 3;
 * each result reduced to 16 bits (both are within +-16388). */
#define CORDIC_UNFOLD(quadrant, sine, cosine)                                        \
    do {                                                                             \
        const cordic_word negate_cos_ = (cordic_word)(-(((quadrant) + 1) >> 1 & 1)); \
        const cordic_word negate_sin_ = (cordic_word)(-((quadrant) >> 1));           \
        *(cosine) = (int16_t)((x ^ negate_cos_) - negate_cos_);                      \
        *(sine) = (int16_t)((y ^ negate_sin_) - negate_sin_);                        \
    } while (0)

/* The fourteen steps from x = gain: the engine's rotation. */
static inline void cordic_rotate(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    const cordic_word quadrant = (cordic_word)(angle >> CORDIC_QUADRANT_SHIFT);
    cordic_word x = CORDIC_GAIN;
    cordic_word y = 0;
    cordic_word z;
    CORDIC_FOLD(angle, quadrant, z);
    CORDIC_EACH_STEP(CORDIC_STEP);
    CORDIC_UNFOLD(quadrant, sine, cosine);
}

#if defined(CORDIC_WITH_FORMS) && (defined(__x86_64__) || defined(__aarch64__))

/* Declared for cordic_init.cpp again in form_table.h. */
void cordic_sin_cos_portable(uint16_t angle, int16_t* sine, int16_t* cosine);
void cordic_sin_cos_many_portable(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);
extern void (*cordic_chosen_sin_cos)(uint16_t angle, int16_t* sine, int16_t* cosine);
extern void (*cordic_chosen_sin_cos_many)(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);

void cordic_sin_cos_portable(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    cordic_rotate(angle, sine, cosine);
}

void cordic_sin_cos_many_portable(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    size_t k;
    for (k = 0; k < count; ++k) cordic_rotate(angles[k], &sines[k], &cosines[k]);
}

/* The forms in use: the portable ones until cordic_init chooses (it is the
 * only writer). */
void (*cordic_chosen_sin_cos)(uint16_t angle, int16_t* sine, int16_t* cosine) = cordic_sin_cos_portable;
void (*cordic_chosen_sin_cos_many)(const uint16_t* angles, int16_t* sines, int16_t* cosines,
                                   size_t count) = cordic_sin_cos_many_portable;

CORDIC_API void cordic_sin_cos(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    cordic_chosen_sin_cos(angle, sine, cosine);
}

CORDIC_API void cordic_sin_cos_many(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    cordic_chosen_sin_cos_many(angles, sines, cosines, count);
}

#else /* the portable form is the only one */

CORDIC_API void cordic_sin_cos(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    cordic_rotate(angle, sine, cosine);
}

CORDIC_API void cordic_sin_cos_many(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    size_t k;
    for (k = 0; k < count; ++k) cordic_rotate(angles[k], &sines[k], &cosines[k]);
}

#endif

CORDIC_API void cordic_sin_cos_steps(uint16_t angle, int steps, int16_t gain, int16_t* sine, int16_t* cosine)
{
    const cordic_word quadrant = (cordic_word)(angle >> CORDIC_QUADRANT_SHIFT);
    cordic_word x = gain;
    cordic_word y = 0;
    cordic_word z;
    /* Any count below 1 runs one step; any count above fourteen runs all. */
    if (steps < 1) steps = 1;
    CORDIC_FOLD(angle, quadrant, z);
    CORDIC_EACH_STEP(CORDIC_STEP_IF_COUNTED);
    CORDIC_UNFOLD(quadrant, sine, cosine);
}

/* CORDIC_ONE / prod(sqrt(1 + 4^-i), i = 0..n-1), rounded, for n = 0 to 14:
 * 16384, 11585.24, 10362.15, 10052.76, 9975.13, 9955.71, 9950.85, 9949.64,
 * 9949.33, 9949.26, 9949.24, 9949.23 (n = 11 to 14).  Past fourteen the
 * product goes on shrinking toward 9949.2321, so 9949 stays the rounded
 * value.  cordic_init derives each again in floating point. */
static const int16_t cordic_gains[CORDIC_STEPS + 1] = {
    CORDIC_ONE, 11585, 10362, 10053, 9975, 9956, 9951, 9950, 9949, 9949, 9949, 9949, 9949, 9949, CORDIC_GAIN,
};

CORDIC_API int16_t cordic_gain(int steps)
{
    if (steps < 0) steps = 0;
    if (steps > CORDIC_STEPS) steps = CORDIC_STEPS;
    return cordic_gains[steps];
}
