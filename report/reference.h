// The true sine and cosine of every angle, against which the report
// measures: MPFR at 128 bits, rounded to long double.
#pragma once

#include <cstdint>
#include <vector>

#include "port/results.h"  // angle_count

struct Reference {
    std::vector<long double> sine;  // [angle], angle in CORDIC units
    std::vector<long double> cosine;
    int precision_bits;  // of the MPFR computation
    long double bound;   // the reference's own error is below this
};

// Computes the reference for all 65,536 angles.
Reference compute_reference();
