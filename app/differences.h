// What the single-angle checks, the series and the statistics share: angle
// conversions and the comparison of cordic_sin_cos with the math library.
#pragma once

#include <cstdint>

inline constexpr double pi = 3.141592653589793;

// Whole degrees to CORDIC units: d / 90 * 16384, rounded by adding 0.5 and
// truncating, reduced to a full turn (360 becomes 0, 400 becomes 7282).
uint16_t degrees_to_angle(uint16_t degrees);

// Library value minus CORDIC value (as a real: the fixed-point result over
// 16384), for the sine and the cosine.  Positive: CORDIC is too small.
struct Difference {
    double sine;
    double cosine;
};

// `angle` goes to cordic_sin_cos; `radians` (the same angle, not reduced)
// to the library.
Difference difference_from_library(uint16_t angle, double radians);

// The angle of `units` CORDIC units in radians.
double cordic_units_to_radians(uint16_t units);

// "Press a key to continue ......" at column 24, row 25, then one key,
// ignored.
void wait_for_any_key();
