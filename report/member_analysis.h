// The reference and the figures of any member of the family, on every one
// of its 2^P angles (up to 2^24): what the report computes for --format and
// for each member --explore measures.  The default member's own report
// (reference.h, analysis.h) is left as it is; these give it the same
// figures (a test compares them).
#pragma once

#include <cstdint>
#include <vector>

#include "port/member.h"
#include "report/analysis.h"

// The true sine and cosine on a member's grid: MPFR at 128 bits on the
// first octant, angles 0 to 2^(P-3), rounded to long double, the other
// angles from those through the grid's exact symmetries (at()).  Above 16
// angle bits MPFR gives a coarse and a fine grid and each angle is their
// sum, by the addition formulas in long double: within 2^-62 (2.2e-19) of
// the true values, against 2^-64 when MPFR gives every angle.  Computed in
// blocks across the cores.
struct MemberReference {
    int angle_bits = 0;
    int precision_bits = 0;
    long double bound = 0;          // each value within this of the true one
    bool added = false;             // from a coarse and a fine grid (above 16 angle bits)
    std::vector<long double> sine;  // [u], u = 0 to 2^(P-3)
    std::vector<long double> cosine;

    // The reference values of `angle` (0 to 2^P - 1).  Inline: every pass
    // over the angles calls it at each one.
    void at(uint64_t angle, long double& s, long double& c) const
    {
        // angle = quadrant * 90° + r with r below 90°; above 45°, r is 90°
        // minus an angle of the first octant, whose sine and cosine swap.
        // A negated value is 0 - v, so that a zero stays a true zero.
        const uint64_t quarter = uint64_t{1} << (angle_bits - 2);
        const uint64_t octant = quarter / 2;
        const uint64_t r = angle & (quarter - 1);
        const bool swapped = r > octant;
        const uint64_t base = swapped ? quarter - r : r;
        const long double bs = swapped ? cosine[base] : sine[base];
        const long double bc = swapped ? sine[base] : cosine[base];
        const uint64_t quadrant = (angle >> (angle_bits - 2)) & 3;
        s = quadrant == 0 ? bs : quadrant == 1 ? bc : quadrant == 2 ? 0.0L - bs : 0.0L - bc;
        c = quadrant == 0 ? bc : quadrant == 1 ? 0.0L - bs : quadrant == 2 ? 0.0L - bc : bs;
    }
};
MemberReference member_reference(int angle_bits);

// Starts making, on a thread of its own, the transform the spectral figures
// of a member with `angle_bits` need (planning 2^24 points costs as much as
// a transform), so that it runs beside the reference and the results; the
// first member_analyse of every angle waits for it.  The last one made is
// kept for the next member of the same angle bits.
void member_prepare_spectrum(int angle_bits);

// One function's figures over a member's angles, in units of 1/one of the
// member (a unit is its last value bit).
struct MemberFunctionFigures {
    double worst_units = 0;
    uint64_t worst_angle = 0;  // where it first occurs
    double mean_abs_units = 0;
    double rms_units = 0;
    double snr_db = 0;   // signal (reference) power over error power
    uint64_t exact = 0;  // results equal to the reference rounded to a unit
    SpectralFigures spectrum;
};

struct MemberAnalysis {
    CordicFormat format{};
    uint64_t angles = 0;  // the angles given
    MemberFunctionFigures sine;
    MemberFunctionFigures cosine;
    double worst_phase_units = 0;  // largest |atan2(sin, cos) - angle|, in the member's angle units
    uint64_t worst_phase_angle = 0;
    double worst_magnitude_units = 0;  // largest |sqrt(sin^2 + cos^2) - one|
    uint64_t worst_magnitude_angle = 0;
};

// The results given against the reference (of the same angle bits); the
// spectral figures when every angle is given.  In blocks of 65,536 angles
// across the cores, combined in block order, so the figures are the same
// whatever the number of cores.
MemberAnalysis member_analyse(const MemberReference& reference, const MemberResults& results);

// The same over the angles given from `first` up to `end` only (the first
// quadrant, say), with no spectral figures unless that is the whole turn.
MemberAnalysis member_analyse(const MemberReference& reference, const MemberResults& results, uint64_t first,
                              uint64_t end);

// The whole turn's figures, as the first form gives them, and in the same
// pass the first quadrant's (angles 0 to turn/4 - 1), as the second gives
// them: where the quarter turn is a whole number of blocks, its blocks'
// sums joined as that range's are.  On up to `workers` threads (0: one for
// each core), so that other work may share the cores.
MemberAnalysis member_analyse(const MemberReference& reference, const MemberResults& results,
                              MemberAnalysis& first_quadrant, unsigned workers = 0);

// Nanoseconds per call of cordic_format_sin_cos for `format`, over 65,536
// scattered angles, the fastest of a few rounds (the portable member form).
double member_nanoseconds_per_call(const CordicFormat& format);
