// The report's measurements of a set of results (analysis.h): the engine's
// results on every angle and the sweep's, the figures against the
// reference (errors, histogram, spectrum), the invariants, the library's
// own error, and the time per call.
#include "report/analysis.h"

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "cordic/cordic.h"
#include "measure/accuracy.h"
#include "report/fftw_plans.h"

namespace {

constexpr double unit = 1.0 / report_units_per_value;
constexpr double units_per_radian = cordic_default_half_turn / 3.141592653589793;

// One function's figures over the angles given from `first` up to `end`
// (`count` of them), but the spectrum.  The sums and the search for the
// worst stay in long double, the reference's own precision, and in locals,
// so that they stay in x87 registers (a conversion to double for each
// comparison would cost as much as the rest of the loop).
// The error rounded to the nearest unit is the value less the reference
// rounded to the nearest unit: moving by a whole number of units changes no
// rounding, as no reference value lies halfway between two units (on the
// grid only 0 and ±1 are rational sines, and those are whole units;
// tests/report_test.cpp checks every value).
// `every_angle`: all angles are given, so `given` is not read.  `signal`:
// the reference's power over these angles (the sum of its squares in angle
// order) where an earlier pass summed it already; summed here where null.
// Every sum is taken in the same order either way, so the figures are the
// same to the bit.
template <bool every_angle>
FunctionFigures function_figures_over(const int16_t* values, const long double* reference,
                                      const int32_t* reference_units, const std::vector<bool>& given, uint32_t first,
                                      uint32_t end, uint32_t count, const long double* known_signal)
{
    FunctionFigures figures;
    long double sum_abs = 0;
    long double sum_square = 0;
    long double worst = 0;
    uint16_t worst_angle = 0;
    uint32_t exact = 0;
    for (uint32_t a = first; a < end; ++a) {
        if (!every_angle && !given[a]) continue;
        const long double error = values[a] * static_cast<long double>(unit) - reference[a];
        const long double magnitude = std::fabs(error);
        if (magnitude > worst) {
            worst = magnitude;
            worst_angle = static_cast<uint16_t>(a);
        }
        sum_abs += magnitude;
        sum_square += error * error;
        const int32_t units = values[a] - reference_units[a];
        exact += units == 0;
        const int32_t bin = std::clamp<int32_t>(units, -histogram_reach, histogram_reach);
        ++figures.histogram[static_cast<size_t>(bin + histogram_reach)];
    }
    long double signal = 0;
    if (known_signal) {
        signal = *known_signal;
    } else {
        for (uint32_t a = first; a < end; ++a)
            if (every_angle || given[a]) signal += reference[a] * reference[a];
    }
    figures.worst = static_cast<double>(worst);
    figures.worst_angle = worst_angle;
    figures.exact = exact;
    figures.signal = signal;
    if (count == 0) return figures;
    figures.mean_abs = static_cast<double>(sum_abs / count);
    figures.rms = static_cast<double>(std::sqrt(sum_square / count));
    figures.snr_db = static_cast<double>(10 * std::log10(signal / sum_square));
    return figures;
}

FunctionFigures function_figures(const std::vector<int16_t>& values, const std::vector<long double>& reference,
                                 const std::vector<int32_t>& reference_units, const std::vector<bool>& given,
                                 uint32_t first, uint32_t end, uint32_t count,
                                 const long double* known_signal = nullptr)
{
    if (count == end - first)
        return function_figures_over<true>(values.data(), reference.data(), reference_units.data(), given, first, end,
                                           count, known_signal);
    return function_figures_over<false>(values.data(), reference.data(), reference_units.data(), given, first, end,
                                        count, known_signal);
}

uint16_t turn(uint32_t a)
{
    return static_cast<uint16_t>(a);
}

// The point (c, s) against the reference's direction (cos a, sin a): the
// phase error is the angle between the two, atan2(|cross|, dot) of their
// cross and dot products, and the length error that of the point.  The
// products with the reference's 37-bit high parts are exact in double, so
// where they cancel in the cross product nothing is lost; the low parts'
// products (2^-37 of the high ones) are added after.  Both come out within
// a few parts in 2^53 of themselves: far finer than the thousandths of an
// angle unit printed.
struct PairAccumulator {
    PairFigures figures;
    // The worst phase so far, as the point (dot, |cross|); atan2 of it only
    // at the end.
    double worst_key = -1;
    double worst_dot = 1;
    double worst_cross = 0;

    void add(const Reference& ref, uint16_t a, int16_t s, int16_t c)
    {
        // The origin has no direction: it counts as the direction of angle 0,
        // as atan2(0, 0) = 0 makes it.
        const double y = s == 0 && c == 0 ? 0.0 : s;
        const double x = s == 0 && c == 0 ? 1.0 : c;
        const double cross =
            (y * ref.cosine_high[a] - x * ref.sine_high[a]) + (y * ref.cosine_low[a] - x * ref.sine_low[a]);
        const double dot =
            (x * ref.cosine_high[a] + y * ref.sine_high[a]) + (x * ref.cosine_low[a] + y * ref.sine_low[a]);
        // An increasing function of atan2(|cross|, dot) on [0, pi], to find
        // the worst without an arctangent per angle.
        const double across = std::fabs(cross);
        const double key = dot >= 0 ? across / (dot + across) : 2 - across / (across - dot);
        if (key > worst_key) {
            worst_key = key;
            worst_dot = dot;
            worst_cross = across;
            figures.worst_phase_angle = a;
        }
        const double length = std::sqrt(static_cast<double>(s) * s + static_cast<double>(c) * c) * unit;
        const double magnitude = std::fabs(length - 1);
        if (magnitude > figures.worst_magnitude) {
            figures.worst_magnitude = magnitude;
            figures.worst_magnitude_angle = a;
        }
    }

    PairFigures finish()
    {
        if (worst_key >= 0) figures.worst_phase_units = std::atan2(worst_cross, worst_dot) * units_per_radian;
        return figures;
    }
};

}  // namespace

Results analysis_engine_results()
{
    // Every angle in one call of the batch engine, which gives exactly what
    // cordic_sin_cos gives.
    Results r = empty_results();
    std::vector<uint16_t> angles(angle_count);
    for (uint32_t a = 0; a < angle_count; ++a) angles[a] = turn(a);
    cordic_sin_cos_many(angles.data(), r.sine.data(), r.cosine.data(), angle_count);
    r.given.assign(angle_count, true);
    r.count = angle_count;
    r.rotation = Rotation{cordic_steps, cordic_tables.gain};
    return r;
}

Results analysis_steps_results(int steps, int16_t gain)
{
    Results r;
    analysis_steps_results_into(steps, gain, r);
    return r;
}

void analysis_steps_results_into(int steps, int16_t gain, Results& r)
{
    r.sine.resize(angle_count);
    r.cosine.resize(angle_count);
    // The rotation turns the angle folded into the first quadrant, r from 0
    // to 16384 (quadrants 1 and 3 mirrored), and the quadrant then only
    // negates its results: one call for each r (r = 16384 is angle 16384,
    // whose cosine comes negated) gives every angle.
    constexpr uint32_t quarter = angle_count / 4;
    std::array<int16_t, quarter + 1> x, y;
    for (uint32_t a = 0; a <= quarter; ++a) cordic_sin_cos_steps(turn(a), steps, gain, y[a], x[a]);
    x[quarter] = static_cast<int16_t>(-x[quarter]);
    auto negated = [](int16_t v) { return static_cast<int16_t>(-v); };
    int16_t* const sine = r.sine.data();
    int16_t* const cosine = r.cosine.data();
    for (uint32_t low = 0; low < quarter; ++low) {
        const uint32_t mirrored = quarter - low;
        sine[low] = y[low];
        cosine[low] = x[low];
        sine[quarter + low] = y[mirrored];
        cosine[quarter + low] = negated(x[mirrored]);
        sine[2 * quarter + low] = negated(y[low]);
        cosine[2 * quarter + low] = negated(x[low]);
        sine[3 * quarter + low] = negated(y[mirrored]);
        cosine[3 * quarter + low] = x[mirrored];
    }
    r.given.assign(angle_count, true);
    r.count = angle_count;
    r.line.clear();
    r.rotation = Rotation{steps, gain};
}

namespace {

// One FFTW plan for real transforms of one size, with the buffers it was
// made for, kept for the whole run: making a plan costs several times a
// transform of 65,536 points, and a report runs about thirty of them.
class RealTransform {
public:
    explicit RealTransform(int n)
        : n_(n),
          in_(fftw_alloc_real(static_cast<size_t>(n))),
          out_(fftw_alloc_complex(static_cast<size_t>(n / 2 + 1))),
          // FFTW_ESTIMATE plans without timing trial runs, so the plan, and
          // the figures, are the same from one run to the next.
          plan_(report_fftw_plan_r2c(n, in_, out_, 1))
    {
    }
    RealTransform(const RealTransform&) = delete;
    RealTransform& operator=(const RealTransform&) = delete;
    ~RealTransform()
    {
        report_fftw_destroy(plan_);
        fftw_free(in_);
        fftw_free(out_);
    }

    // The n / 2 + 1 bins of `samples` (n values, each converted to double
    // as it is copied in).
    template <typename Sample>
    const fftw_complex* transform(const Sample* samples)
    {
        std::copy(samples, samples + n_, in_);
        fftw_execute(plan_);
        return out_;
    }

private:
    int n_;
    double* in_;
    fftw_complex* out_;
    fftw_plan plan_;
};

// The kept transforms, one per size, made on first use.  FFTW's planner is
// not safe to call from two threads at once, nor are the shared buffers:
// one lock covers both.
struct Transforms {
    std::mutex lock;
    std::map<int, std::unique_ptr<RealTransform>> by_size;

    ~Transforms()
    {
        by_size.clear();
        fftw_cleanup();
    }
};

Transforms& transforms()
{
    static Transforms kept;
    return kept;
}

// The kept transform of n samples, made on first use (the lock held).
// FFTW ends the process when an allocation of its own fails: the room a
// plan takes (its buffers, twiddle factors and plan, about 1.8 MB for a
// turn of 65,536 points) is asked of the allocator first, twice over, and
// given back, so that memory that has run out ends the run with its reason.
RealTransform& kept_transform(Transforms& kept, int n)
{
    std::unique_ptr<RealTransform>& transform = kept.by_size[n];
    if (!transform) {
        void* volatile room = std::malloc(static_cast<size_t>(n) * 64);
        if (!room) throw std::bad_alloc();
        std::free(room);
        transform = std::make_unique<RealTransform>(n);
    }
    return *transform;
}

// The spectral figures of the n samples from `samples`, through the kept
// transform of that size.
template <typename Sample>
SpectralFigures spectral_figures(const Sample* samples, int n)
{
    if (n < 4) return {};
    Transforms& kept = transforms();
    const std::lock_guard<std::mutex> hold(kept.lock);
    return analysis_spectral_figures_from_bins(kept_transform(kept, n).transform(samples), n);
}

}  // namespace

void analysis_plan_spectra(int n)
{
    if (n < 4) return;
    Transforms& kept = transforms();
    const std::lock_guard<std::mutex> hold(kept.lock);
    kept_transform(kept, n);
}

SpectralFigures analysis_spectral_figures(const std::vector<double>& samples)
{
    return spectral_figures(samples.data(), static_cast<int>(samples.size()));
}

SpectralFigures analysis_spectral_figures_from_bins(const double (*out)[2], int n)
{
    SpectralFigures f;
    const int bins = n / 2 + 1;
    // One-sided power: bins 1 to n/2 - 1 stand for two (the positive and
    // negative frequency), the Nyquist bin n/2 for one.
    auto power = [&](int k) {
        const double p = out[k][0] * out[k][0] + out[k][1] * out[k][1];
        return k == n / 2 ? p : 2 * p;
    };
    const double fundamental = power(1);
    double largest = 0;
    double rest = 0;
    for (int k = 2; k < bins; ++k) {
        const double p = power(k);
        rest += p;
        if (p > largest) {
            largest = p;
            f.spur_bin = static_cast<uint32_t>(k);
        }
    }

    f.computed = true;
    f.sfdr_dbc = 10 * std::log10(fundamental / largest);
    f.sinad_db = 10 * std::log10(fundamental / rest);
    f.enob = (f.sinad_db - 1.76) / 6.02;
    return f;
}

namespace {

// The pair's figures and the spectra of results given on every angle of
// the turn (what analysis_of adds to the functions' figures there).
void pair_and_spectra(const Reference& ref, const Results& results, Analysis& result)
{
    PairAccumulator pair;
    for (uint32_t a = 0; a < angle_count; ++a) pair.add(ref, turn(a), results.sine[a], results.cosine[a]);
    result.pair = pair.finish();
    result.sine.spectrum = spectral_figures(results.sine.data(), static_cast<int>(angle_count));
    result.cosine.spectrum = spectral_figures(results.cosine.data(), static_cast<int>(angle_count));
}

}  // namespace

Analysis analysis_of(const Reference& ref, const Results& results, uint32_t first, uint32_t angles)
{
    Analysis result;
    result.rotation = results.rotation;
    result.first_angle = first;
    const uint32_t end = first + angles;
    uint32_t count = 0;
    for (uint32_t a = first; a < end; ++a) count += results.given[a];
    result.angles = count;
    result.sine = function_figures(results.sine, ref.sine, ref.sine_units, results.given, first, end, count);
    result.cosine = function_figures(results.cosine, ref.cosine, ref.cosine_units, results.given, first, end, count);
    if (count == angle_count) {
        pair_and_spectra(ref, results, result);
        return result;
    }
    PairAccumulator pair;
    for (uint32_t a = first; a < end; ++a)
        if (results.given[a]) pair.add(ref, turn(a), results.sine[a], results.cosine[a]);
    result.pair = pair.finish();
    return result;
}

Analysis analysis_sweep_row(const Reference& ref, const Analysis& full, int steps, int16_t gain, bool whole,
                            Results& results)
{
    analysis_steps_results_into(steps, gain, results);
    Analysis result;
    result.rotation = results.rotation;
    result.angles = angle_count;
    const bool shared = full.first_angle == 0 && full.angles == angle_count;
    result.sine = function_figures(results.sine, ref.sine, ref.sine_units, results.given, 0, angle_count, angle_count,
                                   shared ? &full.sine.signal : nullptr);
    result.cosine = function_figures(results.cosine, ref.cosine, ref.cosine_units, results.given, 0, angle_count,
                                     angle_count, shared ? &full.cosine.signal : nullptr);
    if (whole) pair_and_spectra(ref, results, result);
    return result;
}

Invariants analysis_invariants(const Results& r)
{
    Invariants inv;
    inv.magnitude_min = 1e9;
    inv.magnitude_max = -1e9;
    inv.magnitude_out_of = inv.negated_out_of = inv.half_turn_out_of = inv.mirror_out_of = inv.complement_out_of = 0;
    double magnitude_sum = 0;
    for (uint32_t a = 0; a < angle_count; ++a) {
        if (!r.given[a]) continue;
        const int s = r.sine[a];
        const int c = r.cosine[a];
        const uint16_t negated = turn(angle_count - a);
        const uint16_t half = turn(a + cordic_default_half_turn);
        const uint16_t mirrored = turn(cordic_default_half_turn - a);
        const uint16_t complement = turn(cordic_default_quarter_turn - a);
        const double m = (static_cast<double>(s) * s + static_cast<double>(c) * c) * unit * unit - 1;
        inv.magnitude_min = std::min(inv.magnitude_min, m);
        inv.magnitude_max = std::max(inv.magnitude_max, m);
        magnitude_sum += m;
        ++inv.magnitude_out_of;
        invariants_partners(inv, r, s, c, negated, half, mirrored, complement);
    }
    if (inv.magnitude_out_of == 0) inv.magnitude_min = inv.magnitude_max = 0;
    inv.magnitude_mean = inv.magnitude_out_of ? magnitude_sum / inv.magnitude_out_of : 0;
    return inv;
}

LibraryFigures analysis_library(const Reference& ref)
{
    LibraryFigures lib{0, 0};
    for (uint32_t a = 0; a < angle_count; ++a) {
        const double radians = cordic_units_to_radians(turn(a));
        const double s = std::sin(radians);
        const double c = std::cos(radians);
        const long double ds = std::fabs(s - ref.sine[a]);
        const long double dc = std::fabs(c - ref.cosine[a]);
        lib.sine_worst = std::max(lib.sine_worst, ds);
        lib.cosine_worst = std::max(lib.cosine_worst, dc);
    }
    return lib;
}

namespace {

// Nanoseconds per call of `sin_cos(angle, sine, cosine)` over all angles,
// the fastest of five rounds.  Each angle depends on nothing before it:
// throughput, as the benchmarks measure it.
template <typename SinCos>
double fastest_nanoseconds_per_call(SinCos sin_cos)
{
    double best = 1e30;
    volatile int32_t sink = 0;
    for (int round = 0; round < 5; ++round) {
        int32_t sum = 0;
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t a = 0; a < angle_count; ++a) {
            int16_t s;
            int16_t c;
            sin_cos(turn(a * 40503u), s, c);
            sum += s ^ c;
        }
        const double elapsed =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        sink = sink + sum;
        best = std::min(best, elapsed / angle_count);
    }
    return best;
}

}  // namespace

double analysis_engine_nanoseconds()
{
    return fastest_nanoseconds_per_call([](uint16_t angle, int16_t& s, int16_t& c) { cordic_sin_cos(angle, s, c); });
}

double analysis_steps_nanoseconds(int steps, int16_t gain)
{
    return fastest_nanoseconds_per_call(
        [steps, gain](uint16_t angle, int16_t& s, int16_t& c) { cordic_sin_cos_steps(angle, steps, gain, s, c); });
}
