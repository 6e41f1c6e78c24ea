// The CORDIC rotation itself, for any number of steps: the engine runs it
// with fourteen, and the accuracy report runs the same code with fewer to
// show what each step buys.  Include only where the rotation is run.
#pragma once

#include <cstdint>

// The rotation is written without branches on the data, so that random
// angles cost the same as sequential ones.  The direction of step i is a
// sign mask m (0 or -1) taken from z; with it
//   x - (y >> i)  or  x + (y >> i)   is   (x - m) + ((y ^ m) >> i),
//   y + (x >> i)  or  y - (x >> i)   is   (y + m) - ((x ^ m) >> i),
//   z + a         or  z - a          is   z - a + (m & 2a),
// using that an arithmetic shift commutes with the complement (~v >> i is
// ~(v >> i)).  That is about a dozen single-cycle operations a step, and a
// dependency chain of three operations from one step to the next: the
// processor's integer units, not the chain, set the pace.  The results are
// bit-identical to the plain if/else form of the steps for every angle.
//
// x, y and z are kept in 32 bits: no step takes any of them beyond +-16388,
// so 32-bit arithmetic gives exactly what 16-bit arithmetic gives, and the
// results are reduced to 16 bits at the end.
template <int Steps>
inline void cordic_rotate(uint16_t angle, int16_t gain, const int16_t* arc_tan, int16_t& sine, int16_t& cosine)
{
    static_assert(Steps >= 1 && Steps <= 14, "the arctangent table has fourteen entries");

    // Fold into the first quadrant.  `one` is 2^14, so the top two bits of
    // the angle are the quadrant (0 to 3): below one, below half_turn, below
    // three_quarter_turn, or above.  Quadrants 1 and 3 (counting from 0) are
    // mirrored: r = one - (angle mod one), which gives r = 16384 for the
    // angles 16384 and 49152.  The fold uses 16384 as a constant rather than
    // reading `one`, which keeps a memory load off the start of the chain.
    const int32_t quadrant = angle >> 14;
    const int32_t low = angle & 0x3FFF;
    const int32_t mirror = -(quadrant & 1);
    const int32_t r = ((low ^ mirror) - mirror) + (mirror & 16384);

    int32_t x = gain;
    int32_t y = 0;
    int32_t z = -r;  // the angle still to turn, negated
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 14
#endif
    for (int i = 0; i < Steps; ++i) {
        const int32_t m = z >> 31;  // -1: turn counter-clockwise; 0: clockwise
        const int32_t a = arc_tan[i];
        const int32_t next_x = (x - m) + ((y ^ m) >> i);
        const int32_t next_y = (y + m) - ((x ^ m) >> i);
        x = next_x;
        y = next_y;
        z = z - a + (m & (2 * a));
    }

    // Unfold: cosine is negative in quadrants 1 and 2, sine in 2 and 3.
    const int32_t negate_cos = -(((quadrant + 1) >> 1) & 1);
    const int32_t negate_sin = -(quadrant >> 1);
    cosine = static_cast<int16_t>((x ^ negate_cos) - negate_cos);
    sine = static_cast<int16_t>((y ^ negate_sin) - negate_sin);
}
