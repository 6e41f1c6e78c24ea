// Measuring the fixed-point sine and cosine against the math library, in
// double precision: the angle conversions, the differences and the
// first-quadrant statistics that the test screens, the benchmarks, the report
// and the tests share, so that they all give the same figures.  The engine
// itself (cordic/) is integer code only.
#pragma once

#include <cstdint>

#include "cordic/cordic_format.h"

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

// The statistics screen's run: the 16,384 angles 0 to 16383 of the first
// quadrant, each against the library, in blocks of `statistics_block` angles
// so that the screen can draw a dot and look at the keyboard between blocks.
inline constexpr uint32_t first_quadrant_angles = cordic_default_quarter_turn;
inline constexpr uint32_t statistics_block = 256;

// Adds the angles `first` to `first + count - 1` (all below 16384) to
// `tally`, in order, each compared as difference_from_library compares it;
// the engine's results come from one cordic_sin_cos_many call per 256
// angles.  Tallying the blocks 0, 256, ... 16128 one after the other gives
// exactly the figures of the whole run at once.
void tally_first_quadrant(ErrorTally& tally, uint32_t first, uint32_t count);

// The mean absolute difference of a whole first-quadrant tally, over both
// functions: 0.5 * total / 16384, the mean of 32,768 differences.
double first_quadrant_average(const ErrorTally& tally);

// The whole first quadrant at once: what the statistics screen reports,
// "Worst error =  0.00064  Average error =  0.00011".
struct FirstQuadrantFigures {
    double worst;
    double average;
};
FirstQuadrantFigures first_quadrant_figures();
