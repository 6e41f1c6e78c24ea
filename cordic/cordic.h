// Fixed-point sine and cosine by CORDIC rotation.
//
// Angles are unsigned 16-bit "CORDIC units": 65,536 to a full turn, 16,384 to
// a right angle, so angle arithmetic wraps round a full turn by itself.
// Values are signed 16-bit with 16,384 standing for 1.0 (sign bit, one integer
// bit, fourteen fraction bits).
#pragma once

#include <cstddef>
#include <cstdint>

// Number of shift-and-add rotation steps of the engine.
inline constexpr int cordic_steps = 14;

// The constants and arctangent table read by every rotation.  Filled once by
// cordic_init(); all zero before that.
struct CordicTables {
    uint16_t one;                   // 16384: fixed-point 1.0, and the quarter-turn angle
    uint16_t round_half;            // 8192: rounding addend for products scaled by `one`
    uint16_t half_turn;             // 32768: 180 degrees
    uint16_t three_quarter_turn;    // 49152: 270 degrees
    int16_t gain;                   // 9949: `one` over the magnification of 14 steps
    int16_t arc_tan[cordic_steps];  // arctan(2^-i) in angle units
};

// The one process-wide instance.
extern CordicTables cordic_tables;

// Builds cordic_tables (floating point is used here and nowhere else in the
// engine) and chooses the fastest form of the rotation that the processor
// runs.  Call once at start-up, before cordic_sin_cos, cordic_sin_cos_many
// or cordic_sin_cos_steps.
void cordic_init();

// Sine and cosine of `angle` (any of the 65,536 angles) in units of 1/16384,
// by fourteen add/subtract/arithmetic-shift steps: no multiplication, no
// division, no floating point, no allocation.  The absolute error against the
// true values is at most 0.000643 (10.54 units of 1/16384; the statistics
// screen shows it as 0.00064), in every quadrant; the extreme results are
// -16388 and 16388.  On x86-64 processors with SSSE3 the steps run in SIMD
// registers; the bits are the same on every processor.  About 43 cycles a
// call (13 ns) on a Zen 3 core, calls overlapping (docs/performance.md).
void cordic_sin_cos(uint16_t angle, int16_t& sine, int16_t& cosine);

// cordic_sin_cos of `count` angles at once: sines[k] and cosines[k] get
// exactly what cordic_sin_cos gives for angles[k].  Any count (0 included)
// and any alignment; the output arrays must not overlap the input or each
// other.  Many angles are turned side by side in SIMD registers where the
// processor has them (AVX2 or SSSE3 on x86-64): about 2.3 cycles an angle
// (0.7 ns) on a Zen 3 core with AVX2.
void cordic_sin_cos_many(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);

// The same rotation with 1 to `cordic_steps` steps (a count outside that
// range is taken as the nearest end of it), starting from `gain`
// (cordic_gain(steps) makes it end on the unit circle), on the tables of
// cordic_init.  For measuring what each step adds; the engine itself is
// cordic_sin_cos.
void cordic_sin_cos_steps(uint16_t angle, int steps, int16_t gain, int16_t& sine, int16_t& cosine);

// `one` over the magnification of `steps` rotation steps, rounded: 9949 for
// fourteen.
int16_t cordic_gain(int steps);
