// The true sine and cosine of every angle, against which the report
// measures: MPFR at 128 bits, rounded to long double, with the forms of it
// that the analysis reads.
#pragma once

#include <cstdint>
#include <vector>

#include "port/results.h"  // angle_count

struct Reference {
    std::vector<long double> sine;  // [angle], angle in CORDIC units
    std::vector<long double> cosine;
    // Each value as the exact sum high + low of two doubles, for the
    // analysis in double: high holds the value's leading 37 bits, so that
    // its product with any 16-bit integer is exact in double, low the rest.
    std::vector<double> sine_high;
    std::vector<double> sine_low;
    std::vector<double> cosine_high;
    std::vector<double> cosine_low;
    // Each value rounded to the nearest 1/16384, in units: what an exact
    // result equals.
    std::vector<int32_t> sine_units;
    std::vector<int32_t> cosine_units;
    int precision_bits;  // of the MPFR computation
    long double bound;   // the reference's own error is below this
};

// Computes the reference for all 65,536 angles: MPFR on the first octant,
// angles 0 to 8192, and every other angle from those through the exact
// symmetries of the grid (a quarter turn is 16384 units, so sin(a + 90°) =
// cos(a) and sin(90° - a) = cos(a) pick the same values again).  The
// quarter turns' zeros (cosine at 90° and 270°, sine at 180°) come out as
// true zeros.
Reference reference_compute();

// The same reference with MPFR called on every angle, for checking the one
// above: equal on every angle but the three zeros, where MPFR's value is
// the sine or cosine of pi rounded to 128 bits, within `bound` of zero.
Reference reference_compute_on_every_angle();
