// The engine written plainly, for checking the engine against: the fold by
// comparisons against the table constants, then if/else steps in 16-bit
// variables, and the values the tables must hold, each written out again
// here from where it comes from.  The unit tests and the exhaustive check
// built for other processors both compare the engine's branch-free forms
// with this one, bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include <cordic/cordic.h>

// arc_tan: arctan(2^-i) in angle units, atan(2^-i) / (pi / 2) * 16384
// rounded to the nearest, for i = 0 to 13 (unrounded 8192, 4836.02,
// 2555.22, 1297.07, 651.05, 325.84, 162.96, 81.49, 40.74, 20.37, 10.19, 5.09,
// 2.55, 1.27).
inline constexpr int16_t expected_arc_tan[cordic_steps] = {8192, 4836, 2555, 1297, 651, 326, 163,
                                                           81,   41,   20,   10,   5,   3,   1};

// 2^14: 1.0 in the value format, and a quarter turn in angle units.
inline constexpr uint16_t expected_one = 16384;
// Half of one: the rounding addend of a product scaled by one.
inline constexpr uint16_t expected_round_half = 8192;
// 180 and 270 degrees: two and three quarter turns.
inline constexpr uint16_t expected_half_turn = 32768;
inline constexpr uint16_t expected_three_quarter_turn = 49152;
// 16384 / prod(sqrt(1 + 4^-i), i = 0..13) = 9949.23, rounded.
inline constexpr int16_t expected_gain = 9949;

// Whether `t` holds exactly the expected constants and table.
inline bool tables_are_expected(const CordicTables& t)
{
    if (t.one != expected_one || t.round_half != expected_round_half || t.half_turn != expected_half_turn ||
        t.three_quarter_turn != expected_three_quarter_turn || t.gain != expected_gain)
        return false;
    for (int i = 0; i < cordic_steps; ++i)
        if (t.arc_tan[i] != expected_arc_tan[i]) return false;
    return true;
}

// x, y and z after one step of the rotation.
struct ReferenceStep {
    int16_t x, y, z;
};

// The rotation of 60 degrees (angle 10923, 10,922.67 rounded), step by
// step: x, y and z after each of the 14 steps, from x = 9949, y = 0 and
// z = -10923, each step turning by expected_arc_tan[i] toward z = 0 (x and y
// shifted right by i and added or subtracted).  Worked out apart from the
// code under test: the plain steps' trace and the report's trace, as a
// structure and as JSON, are checked against it.
inline constexpr ReferenceStep sixty_degree_steps[cordic_steps] = {
    {9949, 9949, -2731}, {4975, 14923, 2105}, {8705, 13680, -450}, {6995, 14768, 847}, {7918, 14331, 196},
    {8365, 14084, -130}, {8145, 14214, 33},   {8256, 14151, -48},  {8201, 14183, -7},  {8174, 14199, 13},
    {8187, 14192, 3},    {8193, 14189, -2},   {8190, 14191, 1},    {8191, 14191, 0},
};

// The rotation written plainly, on cordic_tables,
// with `steps` steps starting from x = `gain`.  When `trace` is given it
// receives x, y and z after every step.
inline void reference_sin_cos(uint16_t angle, int16_t& sine, int16_t& cosine,
                              std::vector<ReferenceStep>* trace = nullptr, int steps = cordic_steps,
                              int16_t gain = cordic_tables.gain)
{
    const CordicTables& t = cordic_tables;
    int quadrant;
    uint16_t r;
    if (angle < t.one) {
        quadrant = 1;
        r = angle;
    } else if (angle < t.half_turn) {
        quadrant = 2;
        r = static_cast<uint16_t>(t.half_turn - angle);
    } else if (angle < t.three_quarter_turn) {
        quadrant = 3;
        r = static_cast<uint16_t>(angle - t.half_turn);
    } else {
        quadrant = 4;
        r = static_cast<uint16_t>(-angle);
    }
    int16_t x = gain;
    int16_t y = 0;
    int16_t z = static_cast<int16_t>(-r);
    for (int i = 0; i < steps; ++i) {
        const int16_t old_x = x;
        const int16_t old_y = y;
        if (z < 0) {
            z = static_cast<int16_t>(z + t.arc_tan[i]);
            x = static_cast<int16_t>(old_x - (old_y >> i));
            y = static_cast<int16_t>(old_y + (old_x >> i));
        } else {
            z = static_cast<int16_t>(z - t.arc_tan[i]);
            x = static_cast<int16_t>(old_x + (old_y >> i));
            y = static_cast<int16_t>(old_y - (old_x >> i));
        }
        if (trace) trace->push_back({x, y, z});
    }
    cosine = (quadrant == 1 || quadrant == 4) ? x : static_cast<int16_t>(-x);
    sine = (quadrant == 1 || quadrant == 2) ? y : static_cast<int16_t>(-y);
}

// An angle on which the engine and the plain form disagree.
struct ReferenceMismatch {
    uint16_t angle;
    int16_t sine, cosine;              // cordic_sin_cos
    int16_t plain_sine, plain_cosine;  // reference_sin_cos
};

// Every angle, 0 to 65,535, on which cordic_sin_cos differs from the plain
// form; empty when the two agree bit for bit.
inline std::vector<ReferenceMismatch> engine_mismatches()
{
    std::vector<ReferenceMismatch> mismatches;
    for (uint32_t a = 0; a <= 0xFFFF; ++a) {
        const auto angle = static_cast<uint16_t>(a);
        ReferenceMismatch m{angle, 0, 0, 0, 0};
        cordic_sin_cos(angle, m.sine, m.cosine);
        reference_sin_cos(angle, m.plain_sine, m.plain_cosine);
        if (m.sine != m.plain_sine || m.cosine != m.plain_cosine) mismatches.push_back(m);
    }
    return mismatches;
}
