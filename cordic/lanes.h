// The rotation on SIMD registers of 16-bit lanes, shared by the SSSE3 and
// AVX2 forms of the engine.  Include only inside a region compiled for the
// instruction set (cordic_ssse3.cpp, cordic_avx2.cpp);
// everything here has internal linkage, so each file gets its own copy built
// for its own instruction set.
//
// In place of the remaining angle z the SIMD forms keep the odd number
// Z = 2z + 1.  It has the sign of z with zero counted as positive (z = 0 gives
// Z = 1) and it is never zero, so the sign instruction (psignw: negate a lane
// where the sign source is negative, keep it where positive) applies each
// step's direction as it stands.  Writing d(v) for v where z >= 0 and -v where
// z < 0, step i of the plain form is
//   x' = x + d(y >> i),   y' = y - d(x >> i),   Z' = Z - d(2 arc_tan[i]).
// z starts at -r, at least -16384 (r, the folded angle, is at most 16384),
// and no step takes it lower.  The first step takes any z <= -1 up by 8192
// and z = 0 (r = 0) down to -8192, so z lies within -8192 to 8191 after it;
// every later step adds or takes away arc_tan[i] (at most 4836) towards
// zero, which keeps it there.  So Z lies within -32767 to 16383 and fits the
// 16-bit lane.
//
// The fold needs no comparison: the angle shifted left by one bit, read as a
// signed 16-bit number, has magnitude 2r in every quadrant (r = 16384 for the
// angles 16384 and 49152, where the magnitude is 32768 and the wrapping
// arithmetic gives Z = 1 - 32768 = -32767 all the same), so Z starts at
// 1 - |angle << 1|.  The unfold negates the cosine where bit 15 of
// angle + 16384 is set (quadrants 1 and 2, counting from 0) and the sine
// where bit 15 of the angle is set (quadrants 2 and 3); or-ing 1 into the
// sign source keeps it from being zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "form_table.h"

namespace {

// Many angles, one per lane: `Group` registers of angles at a time, so that
// the processor has that many independent chains to overlap.  `Lanes` is a
// set of static operations on one register type (see cordic_avx2.cpp).
template <class Lanes, size_t Group, int I>
inline void turn_lanes(typename Lanes::V (&x)[Group], typename Lanes::V (&y)[Group], typename Lanes::V (&z)[Group])
{
    if constexpr (I < cordic_steps) {
        const typename Lanes::V twice_arc_tan = Lanes::load_table(cordic_lane_tables.twice_arc_tan[I]);
        for (size_t k = 0; k < Group; ++k) {
            const typename Lanes::V x_shifted = Lanes::template shift_right<I>(x[k]);
            const typename Lanes::V y_shifted = Lanes::template shift_right<I>(y[k]);
            x[k] = Lanes::add(x[k], Lanes::sign(y_shifted, z[k]));
            y[k] = Lanes::sub(y[k], Lanes::sign(x_shifted, z[k]));
            // After the last step the angle is not needed.
            if constexpr (I + 1 < cordic_steps) z[k] = Lanes::sub(z[k], Lanes::sign(twice_arc_tan, z[k]));
        }
        turn_lanes<Lanes, Group, I + 1>(x, y, z);
    }
}

// Group * Lanes::width angles from `angles` to `sines` and `cosines`.  The
// angles are read again for the unfold rather than kept: x, y and z of four
// registers of angles already take most of the sixteen SIMD registers.
template <class Lanes, size_t Group>
inline void rotate_lanes(const uint16_t* angles, int16_t* sines, int16_t* cosines)
{
    using V = typename Lanes::V;
    constexpr size_t width = Lanes::width;
    V x[Group];
    V y[Group];
    V z[Group];  // Z = 2z + 1, as above
    {
        const V one = Lanes::broadcast(1);
        const V gain = Lanes::load_table(cordic_lane_tables.gain);
        const V minus_gain = Lanes::load_table(cordic_lane_tables.minus_gain);
        const V first_arc = Lanes::load_table(cordic_lane_tables.twice_arc_tan[0]);
        for (size_t k = 0; k < Group; ++k) {
            z[k] = Lanes::sub(one, Lanes::abs(Lanes::template shift_left<1>(Lanes::load(angles + k * width))));
            // Step 0 from x = gain, y = 0: x stays gain, y becomes -d(gain).
            x[k] = gain;
            y[k] = Lanes::sign(minus_gain, z[k]);
            z[k] = Lanes::sub(z[k], Lanes::sign(first_arc, z[k]));
        }
    }
    turn_lanes<Lanes, Group, 1>(x, y, z);
    const V one = Lanes::broadcast(1);
    const V quarter_turn = Lanes::broadcast(CORDIC_ONE);
    for (size_t k = 0; k < Group; ++k) {
        // (angle | 1) + 16384 is (angle + 16384) | 1: 16384 leaves bit 0 alone.
        const V sine_sign = Lanes::bit_or(Lanes::load(angles + k * width), one);
        const V cosine_sign = Lanes::add(sine_sign, quarter_turn);
        Lanes::store(cosines + k * width, Lanes::sign(x[k], cosine_sign));
        Lanes::store(sines + k * width, Lanes::sign(y[k], sine_sign));
    }
}

// Any count, any alignment: four registers at a time, then one, then the
// last few angles through a register-sized buffer.
template <class Lanes>
inline void sin_cos_many_lanes(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    constexpr size_t width = Lanes::width;
    constexpr size_t group = 4;
    size_t done = 0;
    for (; count - done >= group * width; done += group * width)
        rotate_lanes<Lanes, group>(angles + done, sines + done, cosines + done);
    for (; count - done >= width; done += width) rotate_lanes<Lanes, 1>(angles + done, sines + done, cosines + done);
    const size_t rest = count - done;
    if (rest > 0) {
        uint16_t angle_buffer[width] = {};
        int16_t sine_buffer[width];
        int16_t cosine_buffer[width];
        std::memcpy(angle_buffer, angles + done, rest * sizeof *angles);
        rotate_lanes<Lanes, 1>(angle_buffer, sine_buffer, cosine_buffer);
        std::memcpy(sines + done, sine_buffer, rest * sizeof *sines);
        std::memcpy(cosines + done, cosine_buffer, rest * sizeof *cosines);
    }
}

}  // namespace
