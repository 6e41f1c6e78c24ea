/* The engine's public face, for C99 and C++ alike: fixed-point sine and
 * cosine by CORDIC rotation, the constants and arctangent table it runs on,
 * and the calls.
 *
 * Angles are unsigned 16-bit "CORDIC units": 65,536 to a full turn, 16,384
 * to a right angle, so angle arithmetic wraps round a full turn by itself.
 * Values are signed 16-bit with 16,384 standing for 1.0 (sign bit, one
 * integer bit, fourteen fraction bits).
 *
 * Everything is callable from C; results come back through pointers.  C++
 * (C++11 on) also gets reference forms of the same calls (at the end).  The
 * header needs only <stddef.h> and <stdint.h>; with cordic.c beside it, it
 * is the whole engine for any C99 compiler.  The tables are
 * constants of the library, right from the first instruction: no call is
 * needed before the first rotation, and no floating point is needed on the
 * target (see cordic(3) and docs/accuracy.md). */
#ifndef CORDIC_CORDIC_H
#define CORDIC_CORDIC_H

#include <stddef.h>
#include <stdint.h>

/* Marks the names the shared library exports; everything else in it is
 * hidden.  A static library or a program has no use for it. */
#if defined(CORDIC_BUILDING_SHARED) && (defined(__GNUC__) || defined(__clang__))
#define CORDIC_API __attribute__((visibility("default")))
#else
#define CORDIC_API
#endif

/* ---------------------------------------------------------------- constants
 * Each value with where it comes from; cordic_init() derives them again in
 * floating point and stops the program if one differs. */

/* Shift-and-add rotation steps, numbered 0 to 13: one per fraction bit of
 * the values.  A fifteenth step would shift x and y (at most 16388) right by
 * 14, adding 0 or +-1, and turn by arctan(2^-14) = 0.64 of an angle unit:
 * below the resolution of both. */
#define CORDIC_STEPS 14

/* The widths: values are signed CORDIC_VALUE_BITS-bit, angles unsigned
 * CORDIC_ANGLE_BITS-bit (2^16 to a full turn).  Every other number of the
 * format follows from these and CORDIC_STEPS (see <cordic/cordic_format.h>). */
#define CORDIC_VALUE_BITS 16
#define CORDIC_ANGLE_BITS 16

/* Fixed-point 1.0, 2^(CORDIC_VALUE_BITS - 2), and the quarter-turn angle,
 * 2^(CORDIC_ANGLE_BITS - 2): 2^14. */
#define CORDIC_ONE 16384
/* Half of CORDIC_ONE: the rounding addend for a product scaled by it. */
#define CORDIC_ROUND_HALF 8192
/* 180 degrees: 2 * CORDIC_ONE. */
#define CORDIC_HALF_TURN 32768
/* 270 degrees: 3 * CORDIC_ONE. */
#define CORDIC_THREE_QUARTER_TURN 49152

/* Where x starts: CORDIC_ONE over the magnification of the fourteen steps,
 * 16384 / prod(sqrt(1 + 4^-i), i = 0..13) = 9949.23, rounded, so that the
 * rotation ends on the unit circle. */
#define CORDIC_GAIN 9949

/* Step i turns by arctan(2^-i) in angle units, atan(2^-i) / (pi / 2) * 16384,
 * rounded by adding 0.5 and truncating.  Unrounded: 8192 (45 degrees),
 * 4836.02, 2555.22, 1297.07, 651.05, 325.84, 162.96, 81.49, 40.74, 20.37,
 * 10.19, 5.09, 2.55, 1.27. */
#define CORDIC_ARC_TAN_TABLE                                           \
    {                                                                  \
        8192, 4836, 2555, 1297, 651, 326, 163, 81, 41, 20, 10, 5, 3, 1 \
    }

/* The constants and the arctangent table read by every rotation, as one
 * object of the library (cordic_tables), initialised from the values above. */
struct CordicTables {
    uint16_t one;                  /* CORDIC_ONE */
    uint16_t round_half;           /* CORDIC_ROUND_HALF */
    uint16_t half_turn;            /* CORDIC_HALF_TURN */
    uint16_t three_quarter_turn;   /* CORDIC_THREE_QUARTER_TURN */
    int16_t gain;                  /* CORDIC_GAIN */
    int16_t arc_tan[CORDIC_STEPS]; /* CORDIC_ARC_TAN_TABLE */
};
typedef struct CordicTables CordicTables;

#ifdef __cplusplus
extern "C" {
#endif

/* The one process-wide instance: constant, filled in when the program is
 * loaded. */
CORDIC_API extern const CordicTables cordic_tables;

/* Derives the tables again from the arctangents (in floating point, the only
 * place in the engine that uses it), as a check: if one value differs from
 * the constants above it writes which to standard error and aborts the
 * program.  Then, on x86-64, chooses the form of the rotation: of the forms
 * built in (portable, then SSSE3, then AVX2 for many angles), the last one
 * the processor runs.  Optional: without it every call is right and runs the
 * portable form.  Call it once at start-up, before any other thread calls
 * the engine. */
CORDIC_API void cordic_init(void);

/* Sine and cosine of `angle` (any of the 65,536 angles) in units of 1/16384,
 * by fourteen add/subtract/arithmetic-shift steps: no multiplication, no
 * division, no floating point, no allocation.  The absolute error against
 * the true values is at most 0.000643 (10.54 units of 1/16384; the
 * statistics screen shows it as 0.00064), in every quadrant; the extreme
 * results are -16388 and 16388.  On x86-64 processors with SSSE3 the steps
 * run in SIMD registers; the bits are the same on every processor.  Costs
 * are measured in docs/performance.md. */
CORDIC_API void cordic_sin_cos(uint16_t angle, int16_t* sine, int16_t* cosine);

/* cordic_sin_cos of `count` angles at once: sines[k] and cosines[k] get
 * exactly what cordic_sin_cos gives for angles[k].  Any count (0 included)
 * and any alignment; the output arrays must not overlap the input or each
 * other.  Many angles are turned side by side in SIMD registers where the
 * processor has them (AVX2 or SSSE3 on x86-64). */
CORDIC_API void cordic_sin_cos_many(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);

/* The same rotation with 1 to CORDIC_STEPS steps (a count outside that
 * range is taken as the nearest end of it), starting from `gain`
 * (cordic_gain(steps) makes it end on the unit circle), on cordic_tables.
 * For measuring what each step adds; the engine itself is cordic_sin_cos. */
CORDIC_API void cordic_sin_cos_steps(uint16_t angle, int steps, int16_t gain, int16_t* sine, int16_t* cosine);

/* CORDIC_ONE over the magnification of `steps` rotation steps, rounded:
 * CORDIC_GAIN for fourteen and for any count above (the product goes on
 * shrinking toward 9949.23), CORDIC_ONE for none (a count below 1).  From a
 * constant table, which cordic_init checks. */
CORDIC_API int16_t cordic_gain(int steps);

#ifdef __cplusplus
}  // extern "C"

// Number of rotation steps, as a C++ constant: one object for the whole
// program from C++17 on, a constant of each file before.
#if __cplusplus >= 201703L
inline constexpr int cordic_steps = CORDIC_STEPS;
#else
constexpr int cordic_steps = CORDIC_STEPS;
#endif

// The same calls with the results through references.
inline void cordic_sin_cos(uint16_t angle, int16_t& sine, int16_t& cosine)
{
    cordic_sin_cos(angle, &sine, &cosine);
}

inline void cordic_sin_cos_steps(uint16_t angle, int steps, int16_t gain, int16_t& sine, int16_t& cosine)
{
    cordic_sin_cos_steps(angle, steps, gain, &sine, &cosine);
}
#endif

#endif /* CORDIC_CORDIC_H */
