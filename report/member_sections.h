// The sections of a member's report beyond its full-turn figures, as the
// default report has them for the engine: the signed error's histogram, the
// invariants of its results, its first quadrant (with the statistics
// screen's two figures) and the sweep of 1 to N steps of its widths.  Every
// number comes from the member's CordicFormat: for 16/16/14 the figures are
// the default report's (a test compares them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "port/member.h"
#include "report/analysis.h"
#include "report/member_analysis.h"

// Counts of the signed error rounded to a unit of the member (1/one), from
// -histogram_reach to +histogram_reach; errors beyond fall in the end bins.
struct MemberHistogram {
    uint64_t angles = 0;  // the angles given
    std::array<uint64_t, 2 * histogram_reach + 1> sine{};
    std::array<uint64_t, 2 * histogram_reach + 1> cosine{};
};

// The invariants of a set of results (a member's or a port's) on the
// member's grid, each over the angles given whose partner is given too:
// the partners are -a, a + turn/2, turn/2 - a and turn/4 - a, modulo the
// turn.
struct MemberInvariants {
    double magnitude_min = 0;  // (s^2 + c^2) / one^2 - 1
    double magnitude_max = 0;
    double magnitude_mean = 0;
    uint64_t odd_sine = 0;     // sin(-a) == -sin(a)
    uint64_t even_cosine = 0;  // cos(-a) == cos(a)
    uint64_t half_turn = 0;    // both change sign half a turn on
    uint64_t mirror = 0;       // sin(half - a) == sin(a), cos(half - a) == -cos(a)
    uint64_t complement = 0;   // sin(quarter - a) == cos(a)
    int64_t complement_worst = 0;
    uint64_t magnitude_out_of = 0;
    uint64_t negated_out_of = 0;
    uint64_t half_turn_out_of = 0;
    uint64_t mirror_out_of = 0;
    uint64_t complement_out_of = 0;
    // The magnitude bounds in the member's widths: the largest |sine| and
    // |cosine| given, against the largest a signed W-bit value holds.
    int64_t largest_sine = 0;
    int64_t largest_cosine = 0;
    int64_t value_limit = 0;  // 2^(W-1) - 1
};

// The first quadrant, angles 0 to turn/4 - 1: the member's figures there,
// and the statistics screen's two figures of it, each result against the
// double-precision library on the angle a / (turn/4) * pi/2, in fractions
// of one (the worst of sine and cosine, and the mean of both).
struct MemberScreenFigures {
    double worst = 0;
    double average = 0;
};

// One row of the step sweep: the member's widths with `steps` steps (its
// own gain and arctangents), on every angle.  The worst, mean, RMS and
// signal to noise only; the row of the member's own steps is its full
// figures.
struct MemberSweepRow {
    CordicFormat format{};
    MemberFunctionFigures sine;
    MemberFunctionFigures cosine;
    double nanoseconds = 0;  // cordic_format_sin_cos per call, when timed
};

// The histogram's bin of a value against its reference in units (the
// reference times one, below 2^52 in size): the value less the reference
// rounded to the nearest unit, halves away from zero as llround rounds,
// the errors beyond the reach in the end bins.
size_t member_histogram_bin(int64_t value, long double scaled);

// Every section at once, as the member's report shows them.
struct MemberSections {
    MemberHistogram histogram;
    MemberInvariants invariants;  // of the routine under test (the port's with an import)
    MemberAnalysis first_quadrant;
    MemberScreenFigures screen;
    std::vector<MemberSweepRow> sweep;
};

// Every section of `member` (its results on every angle) but those from
// its full-turn pass, the invariants those of `tested` (the member's own
// results, or a port's): in one pass over blocks of angles across the
// cores, each block's reference looked up once for the histogram and every
// row of the sweep below the member's own (no row's results are kept).  It
// needs no figures of the member's, so it may run beside member_analyse,
// on up to `workers` threads (0: one for each core).
MemberSections member_sections(const MemberReference& reference, const MemberResults& member,
                               const MemberResults& tested, unsigned workers = 0);

// The sections from the member's full-turn pass: its first quadrant and
// the sweep's last row (`full`, the member's own figures); the sweep's rows
// are timed one at a time when `timing`.
void member_sections_complete(MemberSections& sections, const MemberAnalysis& full,
                              const MemberAnalysis& first_quadrant, bool timing);
