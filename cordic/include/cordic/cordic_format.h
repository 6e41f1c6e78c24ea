/* The routine as a family: a format is the value bits W, the angle bits P
 * and the rotation steps N, with every constant a rotation of that format
 * runs on derived from those three.  The engine of <cordic/cordic.h> is the
 * default member, W = 16, P = 16, N = 14 (cordic_format_default); any other
 * member is computed bit for bit by the calls below, for C99 and C++ alike.
 *
 * A member's numbers, for W value bits and P angle bits:
 *   - values are signed W-bit, with one = 2^(W-2) standing for 1.0 (a sign
 *     bit, one integer bit, W - 2 fraction bits);
 *   - angles are unsigned P-bit, a turn = 2^P units, a right angle
 *     quarter_turn = 2^(P-2); angle arithmetic wraps round a turn by itself;
 *   - step i (0 to N - 1) turns by arc_tan[i] = atan(2^-i) / (pi / 2) *
 *     quarter_turn, rounded by adding 0.5 and truncating;
 *   - x starts at gain = one / prod(sqrt(1 + 4^-i), i = 0..N-1), rounded the
 *     same way, so that the rotation ends on the unit circle.
 * For W = P = 16 and N = 14 these are the published CORDIC_ONE,
 * CORDIC_ARC_TAN_TABLE and CORDIC_GAIN, and a test compares them.
 *
 * Supported: W and P from 8 to 32, N from 1 to 32.  Steps stop adding
 * accuracy after cordic_format_useful_steps(W, P) = max(W, P) - 2: the next
 * step shifts x and y (at most one plus a few units) right by W - 2 or more,
 * adding 0 or +-1, and turns by atan(2^-(P-2)) * 2^(P-2) / (pi / 2) = 0.64
 * of an angle unit or less, below the resolution of both (14 steps for the
 * default member, as <cordic/cordic.h> says).  More steps are computed
 * exactly as the rule says; they only cost time.
 *
 * Registers: no step takes x or y beyond one + 1.65 N + 1 units (x starts
 * at most half a unit above one over the magnification; each step
 * lengthens the vector by sqrt(1 + 4^-i) and its two truncating shifts add
 * less than sqrt(2), later steps magnifying that by at most 1.165), below
 * 2^(W-1) - 1 for every supported member, so x, y and the results are
 * signed W-bit (value_register_bits).  z starts at minus the
 * folded angle, -quarter_turn at most, and after step 0 stays within
 * +-quarter_turn / 2, so z is signed (P - 1)-bit (angle_register_bits).
 *
 * Where the floating point is: cordic_format_derive() computes the tables
 * in double precision, in a file of its own (cordic_format_init.c) that a
 * firmware build may leave out, holding its member's CordicFormat as a
 * constant instead.  The rotations below are integer-only: no
 * multiplication, no division, no floating point, no allocation. */
#ifndef CORDIC_CORDIC_FORMAT_H
#define CORDIC_CORDIC_FORMAT_H

#include <stddef.h>
#include <stdint.h>

#include "cordic.h"

/* The supported ranges of W and P (the same for both) and of N. */
#define CORDIC_FORMAT_MIN_BITS 8
#define CORDIC_FORMAT_MAX_BITS 32
#define CORDIC_FORMAT_MIN_STEPS 1
#define CORDIC_FORMAT_MAX_STEPS 32

/* The widest member whose values and angles fit the 16-bit calls
 * (cordic_format_sin_cos16 and cordic_format_sin_cos_many16). */
#define CORDIC_FORMAT_MAX_BITS16 16

/* The default member: the engine of <cordic/cordic.h>. */
#define CORDIC_FORMAT_DEFAULT_VALUE_BITS CORDIC_VALUE_BITS
#define CORDIC_FORMAT_DEFAULT_ANGLE_BITS CORDIC_ANGLE_BITS
#define CORDIC_FORMAT_DEFAULT_STEPS CORDIC_STEPS

/* One member and everything a rotation of it reads.  Filled in by
 * cordic_format_derive(), or written as a constant (cordic_format_default
 * is one); the rotations trust it and do not check it. */
struct CordicFormat {
    int value_bits;                           /* W */
    int angle_bits;                           /* P */
    int steps;                                /* N */
    int value_register_bits;                  /* the width of x, y and the results: W */
    int angle_register_bits;                  /* the width of z: P - 1 */
    int32_t one;                              /* 2^(W-2): 1.0 */
    uint64_t turn;                            /* 2^P: a full turn, in angle units */
    uint32_t angle_mask;                      /* 2^P - 1: an angle reduced to the format */
    int32_t quarter_turn;                     /* 2^(P-2): a right angle */
    int32_t gain;                             /* where x starts */
    int32_t arc_tan[CORDIC_FORMAT_MAX_STEPS]; /* step i's turn; 0 beyond N */
};
typedef struct CordicFormat CordicFormat;

/* What cordic_format_derive() says of its arguments. */
enum CordicFormatStatus {
    CORDIC_FORMAT_OK = 0,
    CORDIC_FORMAT_BAD_VALUE_BITS = 1, /* W outside 8..32 */
    CORDIC_FORMAT_BAD_ANGLE_BITS = 2, /* P outside 8..32 */
    CORDIC_FORMAT_BAD_STEPS = 3       /* N outside 1..32 */
};

#ifdef __cplusplus
extern "C" {
#endif

/* The default member, 16/16/14, built from the published constants of
 * <cordic/cordic.h> (no floating point): a constant of the library. */
CORDIC_API extern const CordicFormat cordic_format_default;

/* Fills *format with the member of W = value_bits, P = angle_bits and
 * N = steps, by the rules above, in double precision (the only floating
 * point of the family).  Returns CORDIC_FORMAT_OK, or which argument is
 * outside its range (then *format is left as it was). */
CORDIC_API enum CordicFormatStatus cordic_format_derive(int value_bits, int angle_bits, int steps,
                                                        CordicFormat* format);

/* max(W, P) - 2: the steps after which more add no accuracy (see above). */
CORDIC_API int cordic_format_useful_steps(int value_bits, int angle_bits);

/* Sine and cosine of `angle` (reduced modulo 2^P first) in units of 1/one,
 * by the member's N steps; each result within +-(one + 1.65 N + 1), a signed
 * W-bit value in 32 bits.  Any member. */
CORDIC_API void cordic_format_sin_cos(const CordicFormat* format, uint32_t angle, int32_t* sine, int32_t* cosine);

/* cordic_format_sin_cos of `count` angles: sines[k] and cosines[k] get what
 * it gives for angles[k].  The outputs must not overlap the input or each
 * other. */
CORDIC_API void cordic_format_sin_cos_many(const CordicFormat* format, const uint32_t* angles, int32_t* sines,
                                           int32_t* cosines, size_t count);

/* The same for a member with W and P at most 16, in the 16-bit types of
 * <cordic/cordic.h>: the same bits as cordic_format_sin_cos. */
CORDIC_API void cordic_format_sin_cos16(const CordicFormat* format, uint16_t angle, int16_t* sine, int16_t* cosine);
CORDIC_API void cordic_format_sin_cos_many16(const CordicFormat* format, const uint16_t* angles, int16_t* sines,
                                             int16_t* cosines, size_t count);

#ifdef __cplusplus
} /* extern "C" */

// The default member's numbers as C++ constants, derived from its widths by
// the rules above, for code that folds angles, masks words, sizes tables or
// writes its texts from them (constant expressions, unlike
// cordic_format_default).
constexpr int cordic_default_value_bits = CORDIC_FORMAT_DEFAULT_VALUE_BITS;
constexpr int cordic_default_angle_bits = CORDIC_FORMAT_DEFAULT_ANGLE_BITS;
// 1.0 (CORDIC_ONE), and a unit of the values, 1 / one, as a fraction.
constexpr int32_t cordic_default_one = int32_t{1} << (cordic_default_value_bits - 2);
constexpr double cordic_default_unit = 1.0 / cordic_default_one;
// The full turn, its quarter (CORDIC_ONE) and half in angle units, and the
// largest angle (the mask that reduces an angle to the format).
constexpr uint32_t cordic_default_turn = uint32_t{1} << cordic_default_angle_bits;
constexpr uint32_t cordic_default_quarter_turn = cordic_default_turn >> 2;
constexpr uint32_t cordic_default_half_turn = cordic_default_turn >> 1;
constexpr uint32_t cordic_default_angle_max = cordic_default_turn - 1;
// The range of a signed value, and the largest word of its two's
// complement bits read unsigned (the mask of a value's bits).
constexpr int32_t cordic_default_value_min = -(int32_t{1} << (cordic_default_value_bits - 1));
constexpr int32_t cordic_default_value_max = (int32_t{1} << (cordic_default_value_bits - 1)) - 1;
constexpr uint32_t cordic_default_word_max = (uint32_t{1} << cordic_default_value_bits) - 1;
static_assert(cordic_default_one == CORDIC_ONE && cordic_default_quarter_turn == CORDIC_ONE &&
                  cordic_default_half_turn == CORDIC_HALF_TURN,
              "the published constants are the default member's");
#endif

#endif /* CORDIC_CORDIC_FORMAT_H */
