// The true sine and cosine of every angle, against which the report
// measures: MPFR at 128 bits, rounded to long double, with the forms of it
// that the analysis reads.
#pragma once

#include <cstdint>
#include <vector>

#include "port/results.h"  // angle_count

// The scale of the values: a unit is 1/16384 (1 / cordic_default_one) of
// 1.0, the one spelling of it in the report.
inline constexpr double report_units_per_value = cordic_default_one;

// The unit as the texts write it, "1/16384", a string literal for texts
// that are literals themselves (the options' help, headings, axis labels).
#define REPORT_LITERAL_(x) #x
#define REPORT_LITERAL(x) REPORT_LITERAL_(x)
#define REPORT_UNIT_TEXT "1/" REPORT_LITERAL(CORDIC_ONE)

// The number a text of decimal digits spells: for checking, as the build
// compiles, that CORDIC_ONE spelled out is the default member's one.
constexpr int64_t report_literal_number(const char* digits)
{
    int64_t n = 0;
    for (; *digits != '\0'; ++digits) {
        if (*digits < '0' || *digits > '9') return -1;
        n = 10 * n + (*digits - '0');
    }
    return n;
}
static_assert(report_literal_number(REPORT_LITERAL(CORDIC_ONE)) == cordic_default_one,
              "REPORT_UNIT_TEXT spells the default member's unit");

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

// The sine and cosine of u / 2^(angle_bits - 1) * pi radians (2^angle_bits
// units to the turn) for u from 0 to count - 1, no more than an eighth of
// the turn, into `sine[u]` and `cosine[u]`: each the long double that MPFR
// at 128 bits rounded to long double gives.  MPFR gives a coarse and a fine
// grid, each angle is their sum by the angle-addition formulas in pairs of
// doubles (within reference_pair_bound of the true value), and MPFR is
// called again only on the angles whose pair cannot decide the rounding.
void reference_octant(int angle_bits, uint64_t count, std::vector<long double>& sine, std::vector<long double>& cosine);

// The rounding of a pair of doubles high + low known within
// reference_pair_bound of a value in [0, 1]: true with `value` set to that
// value rounded to long double when every point within the bound rounds to
// it, false (value untouched) when a rounding boundary lies within reach.
extern const long double reference_pair_bound;
bool reference_rounded(double high, double low, long double& value);

// Computes the reference for all 65,536 angles: the octant's values above,
// angles 0 to 8192, and every other angle from those through the exact
// symmetries of the grid (a quarter turn is 16384 units, so sin(a + 90°) =
// cos(a) and sin(90° - a) = cos(a) pick the same values again).  The
// quarter turns' zeros (cosine at 90° and 270°, sine at 180°) come out as
// true zeros.
Reference reference_compute();

// Makes GMP's allocation, which MPFR uses, throw std::bad_alloc where it
// would end the process with abort(), so that a report that runs out of
// memory ends with its reason.  Called before MPFR is used (it sets GMP's
// process-wide functions, so not while another thread uses MPFR).
void reference_mpfr_throws();

// `scaled` rounded to the nearest whole number, halves away from zero, as
// llroundl rounds, for a value within 2^52 of zero.  Converting a long
// double to an integer switches the x87 rounding mode twice (a stall whose
// cost moves with the code's placement), so the value is truncated through
// double instead and the rest, exact in long double as the two are within
// one unit, rounded by hand; a half is exact in double, so its rest keeps
// the value's sign.
inline int64_t reference_nearest(long double scaled)
{
    auto whole = static_cast<int64_t>(static_cast<double>(scaled));
    const long double rest = scaled - static_cast<long double>(whole);
    whole += rest >= 0.5L ? 1 : rest <= -0.5L ? -1 : 0;
    return whole;
}

// The same reference with MPFR called on every angle, for checking the one
// above: equal on every angle but the three zeros, where MPFR's value is
// the sine or cosine of pi rounded to 128 bits, within `bound` of zero.
Reference reference_compute_on_every_angle();
