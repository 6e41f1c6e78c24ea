// Measuring the fixed-point sine and cosine against the math library, in
// double precision: the angle conversions and differences that the test
// screens, the benchmarks and the report share, so that they all give the
// same figures.
#pragma once

#include <cstdint>

inline constexpr double pi = 3.141592653589793;

// Whole degrees to CORDIC units: d / 90 * 16384, rounded by adding 0.5 and
// truncating, reduced to a full turn (360 becomes 0, 400 becomes 7282).
uint16_t degrees_to_angle(uint16_t degrees);

// Whole degrees in radians (not reduced to a turn).
double degrees_to_radians(uint16_t degrees);

// An angle in CORDIC units in radians.
double cordic_units_to_radians(uint16_t units);

// Library value minus CORDIC value (the fixed-point result over 16384), for
// sine and cosine.  Positive: the CORDIC value is too small.
struct Difference {
    double sine;
    double cosine;
};

// cordic_sin_cos of `angle` against the library's sin and cos of `radians`
// (the same angle, unreduced when it comes from degrees).
Difference difference_from_library(uint16_t angle, double radians);

// The worst and the summed absolute difference over a run of angles.
struct ErrorTally {
    double worst = 0.0;
    double total = 0.0;  // sine and cosine differences together
};

// Adds one angle's differences: the sine is looked at before the cosine,
// and only a strictly greater one becomes the worst.
void tally_error(ErrorTally& tally, const Difference& difference);
