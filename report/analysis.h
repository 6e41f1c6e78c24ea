// The figures of the accuracy report, computed from a routine's results and
// the reference.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "measure/accuracy.h"
#include "port/results.h"
#include "report/reference.h"

// The 14-step engine on all 65,536 angles, from one cordic_sin_cos_many call
// (the same bits as cordic_sin_cos): the one pass of the engine over every
// angle that the report's figures, invariants, CSV and plot read.
Results analysis_engine_results();

// The same rotation with `steps` steps from `gain`, on all angles, from
// cordic_sin_cos_steps on the first quadrant unfolded as the rotation
// unfolds (the step sweep): a pass of its own, so that its fourteen-step row
// checks the engine's pass independently.
Results analysis_steps_results(int steps, int16_t gain);
// The same into `results`, whose buffers are reused.
void analysis_steps_results_into(int steps, int16_t gain, Results& results);

// Histogram bins of the signed error, in units of 1/16384 rounded to the
// nearest unit, from -histogram_reach to +histogram_reach; errors beyond
// fall in the end bins.
inline constexpr int histogram_reach = 16;

// The spectrum of one function's 65,536-point sequence over the full turn
// (angle a is sample a, so the fundamental is bin 1): spurious-free dynamic
// range, signal to noise and distortion, effective number of bits.
struct SpectralFigures {
    bool computed = false;  // only when all 65,536 angles are given
    double sfdr_dbc = 0;    // fundamental over the largest other bin, DC excluded
    uint32_t spur_bin = 0;  // where that largest other bin is (cycles per turn)
    double sinad_db = 0;    // fundamental over every bin but DC and the fundamental
    double enob = 0;        // (SINAD - 1.76) / 6.02
};

// The spectral figures of `samples` (65,536 values, any scale: the figures
// are ratios), by one real FFT (FFTW).
SpectralFigures analysis_spectral_figures(const std::vector<double>& samples);

// Makes the kept transform of n samples now, if not made yet.  FFTW ends
// the process when an allocation of its own fails: the report makes its
// plan before its own large allocations, so that memory that runs out runs
// out in one of those, which end the run with its reason.
void analysis_plan_spectra(int n);

// The same figures from the n / 2 + 1 bins of a real FFT of n samples (as
// FFTW's r2c transform gives them, real and imaginary parts).
SpectralFigures analysis_spectral_figures_from_bins(const double (*bins)[2], int n);

// One function (sine or cosine) over a run of angles.  Errors are the
// routine's value (over 16384) minus the reference.
struct FunctionFigures {
    double worst = 0;          // largest |error|
    uint16_t worst_angle = 0;  // where it first occurs, in CORDIC units
    double mean_abs = 0;
    double rms = 0;
    double snr_db = 0;   // signal (reference) power over error power
    uint32_t exact = 0;  // results equal to the reference rounded to 1/16384
    std::array<uint32_t, 2 * histogram_reach + 1> histogram{};
    SpectralFigures spectrum;
    // The reference's power over the angles measured, the sum of its
    // squares in angle order (what the signal to noise ratio divides): the
    // reference's alone, so every full turn against it shares it.
    long double signal = 0;
};

// The sine and cosine as one pair: how far the point (cos, sin) is from the
// true angle, and from the unit circle.
struct PairFigures {
    double worst_phase_units = 0;  // largest |atan2(sin, cos) - angle|, in angle units
    uint16_t worst_phase_angle = 0;
    double worst_magnitude = 0;  // largest |sqrt(sin^2 + cos^2) / 16384 - 1|
    uint16_t worst_magnitude_angle = 0;
};

// Properties a user checks of a sine/cosine pair, over all 65,536 angles.
struct Invariants {
    double magnitude_min = 0;  // (s^2 + c^2) / 16384^2 - 1
    double magnitude_max = 0;
    double magnitude_mean = 0;
    uint32_t odd_sine = 0;     // angles where sin(-a) == -sin(a)
    uint32_t even_cosine = 0;  // cos(-a) == cos(a)
    uint32_t half_turn = 0;    // sin(a + 180) == -sin(a) and cos(a + 180) == -cos(a)
    uint32_t mirror = 0;       // sin(180 - a) == sin(a) and cos(180 - a) == -cos(a)
    uint32_t complement = 0;   // sin(90 - a) == cos(a)
    int complement_worst = 0;  // largest |sin(90 - a) - cos(a)|, in units
    // The angles each could be checked on: those given whose partner is
    // given too (all 65,536 for a complete set).
    uint32_t magnitude_out_of = angle_count;
    uint32_t negated_out_of = angle_count;  // odd_sine and even_cosine
    uint32_t half_turn_out_of = angle_count;
    uint32_t mirror_out_of = angle_count;
    uint32_t complement_out_of = angle_count;
};

// One angle's checks against its partners, for the engine's invariants and
// a member's alike: each partner (a's negation, a half turn on, the mirror
// about a quarter turn, the complement) counts where the set gives it.
template <class Counts, class Set, class Index, class Value>
inline void invariants_partners(Counts& inv, const Set& r, Value s, Value c, Index negated, Index half, Index mirrored,
                                Index complement)
{
    if (r.given[negated]) {
        ++inv.negated_out_of;
        inv.odd_sine += r.sine[negated] == -s;
        inv.even_cosine += r.cosine[negated] == c;
    }
    if (r.given[half]) {
        ++inv.half_turn_out_of;
        inv.half_turn += r.sine[half] == -s && r.cosine[half] == -c;
    }
    if (r.given[mirrored]) {
        ++inv.mirror_out_of;
        inv.mirror += r.sine[mirrored] == s && r.cosine[mirrored] == -c;
    }
    if (r.given[complement]) {
        ++inv.complement_out_of;
        inv.complement += r.sine[complement] == c;
        const Value apart = static_cast<Value>(r.sine[complement] - c);
        inv.complement_worst =
            std::max(inv.complement_worst, static_cast<decltype(inv.complement_worst)>(apart < 0 ? -apart : apart));
    }
}

struct Analysis {
    std::optional<Rotation> rotation;  // of the results measured, as they state it
    uint32_t first_angle = 0;
    uint32_t angles = 0;  // the angles measured: those given in the range
    FunctionFigures sine;
    FunctionFigures cosine;
    PairFigures pair;
};

// The results given among the `angles` angles from `first`, against the
// reference; the spectral figures when all 65,536 angles are given.
Analysis analysis_of(const Reference& ref, const Results& results, uint32_t first = 0, uint32_t angles = angle_count);

// One row of the step sweep: the rotation with `steps` steps from `gain`
// on every angle (analysis_steps_results, into `results`, whose buffers are
// reused) against the reference, each figure equal to the bit to what
// analysis_of gives.  The signal powers are taken from `full`, an analysis
// of a full turn against the same reference, rather than summed again.
// With `whole` false only the figures the sweep's table prints are
// computed: the rotation, the count of angles and each function's worst
// error (and its angle), mean, RMS, SNR, exact results and histogram; the
// pair's figures and the spectra (two transforms of the turn) are left out.
Analysis analysis_sweep_row(const Reference& ref, const Analysis& full, int steps, int16_t gain, bool whole,
                            Results& results);

// The invariants of a set of results (the engine's or a port's), each over
// the angles given whose partner is given too.
Invariants analysis_invariants(const Results& results);

// How far the double-precision library, on the angle as the screens form
// it (u / 16384 * pi / 2 in double, so the rounding of the angle counts
// too), is from the reference: the largest absolute difference.
struct LibraryFigures {
    long double sine_worst;
    long double cosine_worst;
};
LibraryFigures analysis_library(const Reference& ref);

// Nanoseconds per call of the engine's own cordic_sin_cos, over all angles
// in a scattered order (the fastest of a few rounds).
double analysis_engine_nanoseconds();

// The same for cordic_sin_cos_steps with `steps` steps from `gain`.
double analysis_steps_nanoseconds(int steps, int16_t gain);
