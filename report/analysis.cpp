#include "report/analysis.h"

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cordic/cordic.h"
#include "measure/accuracy.h"

namespace {

constexpr double unit = 1.0 / 16384;
constexpr long double pi_long = 3.141592653589793238462643383279502884L;

struct Accumulator {
    FunctionFigures figures;
    long double sum_abs = 0;
    long double sum_square = 0;
    long double signal = 0;

    void add(uint16_t angle, int16_t value, long double reference)
    {
        const long double error = value * static_cast<long double>(unit) - reference;
        const double magnitude = static_cast<double>(std::fabs(error));
        if (magnitude > figures.worst) {
            figures.worst = magnitude;
            figures.worst_angle = angle;
        }
        sum_abs += std::fabs(error);
        sum_square += error * error;
        signal += reference * reference;
        figures.exact += value == std::lround(reference * 16384);
        const long units = std::lround(error * 16384);
        const long bin = std::clamp<long>(units, -histogram_reach, histogram_reach);
        ++figures.histogram[static_cast<size_t>(bin + histogram_reach)];
    }

    FunctionFigures finish(uint32_t count)
    {
        if (count == 0) return figures;
        figures.mean_abs = static_cast<double>(sum_abs / count);
        figures.rms = static_cast<double>(std::sqrt(sum_square / count));
        figures.snr_db = static_cast<double>(10 * std::log10(signal / sum_square));
        return figures;
    }
};

uint16_t turn(uint32_t a)
{
    return static_cast<uint16_t>(a);
}

// The error of the point (c, s) against angle a: in phase (angle units,
// wrapped to half a turn either way) and in length.
void add_pair(PairFigures& pair, uint16_t a, int16_t s, int16_t c)
{
    const long double phase = std::atan2(static_cast<long double>(s), static_cast<long double>(c));
    long double difference = phase - a * pi_long / 32768;
    difference = std::remainder(difference, 2 * pi_long);
    const double phase_units = static_cast<double>(std::fabs(difference) * 32768 / pi_long);
    if (phase_units > pair.worst_phase_units) {
        pair.worst_phase_units = phase_units;
        pair.worst_phase_angle = a;
    }
    const double length = std::sqrt(static_cast<double>(s) * s + static_cast<double>(c) * c) * unit;
    const double magnitude = std::fabs(length - 1);
    if (magnitude > pair.worst_magnitude) {
        pair.worst_magnitude = magnitude;
        pair.worst_magnitude_angle = a;
    }
}

std::vector<double> as_samples(const std::vector<int16_t>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

}  // namespace

Results engine_results()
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

Results steps_results(int steps, int16_t gain)
{
    Results r = empty_results();
    for (uint32_t a = 0; a < angle_count; ++a) cordic_sin_cos_steps(turn(a), steps, gain, r.sine[a], r.cosine[a]);
    r.given.assign(angle_count, true);
    r.count = angle_count;
    r.rotation = Rotation{steps, gain};
    return r;
}

SpectralFigures spectral_figures(const std::vector<double>& samples)
{
    SpectralFigures f;
    const int n = static_cast<int>(samples.size());
    if (n < 4) return f;
    const int bins = n / 2 + 1;
    double* in = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(bins));
    // FFTW_ESTIMATE plans without timing trial runs, so the figures are the
    // same from one run to the next.
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    std::copy(samples.begin(), samples.end(), in);
    fftw_execute(plan);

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
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    fftw_cleanup();

    f.computed = true;
    f.sfdr_dbc = 10 * std::log10(fundamental / largest);
    f.sinad_db = 10 * std::log10(fundamental / rest);
    f.enob = (f.sinad_db - 1.76) / 6.02;
    return f;
}

Analysis analyse(const Reference& ref, const Results& results, uint32_t first, uint32_t angles)
{
    Analysis result;
    result.rotation = results.rotation;
    result.first_angle = first;
    Accumulator sine;
    Accumulator cosine;
    uint32_t count = 0;
    for (uint32_t a = first; a < first + angles; ++a) {
        if (!results.given[a]) continue;
        sine.add(turn(a), results.sine[a], ref.sine[a]);
        cosine.add(turn(a), results.cosine[a], ref.cosine[a]);
        add_pair(result.pair, turn(a), results.sine[a], results.cosine[a]);
        ++count;
    }
    result.angles = count;
    result.sine = sine.finish(count);
    result.cosine = cosine.finish(count);
    if (count == angle_count) {
        result.sine.spectrum = spectral_figures(as_samples(results.sine));
        result.cosine.spectrum = spectral_figures(as_samples(results.cosine));
    }
    return result;
}

Invariants check_invariants(const Results& r)
{
    Invariants inv;
    inv.magnitude_min = 1e9;
    inv.magnitude_max = -1e9;
    double magnitude_sum = 0;
    for (uint32_t a = 0; a < angle_count; ++a) {
        const int s = r.sine[a];
        const int c = r.cosine[a];
        const uint16_t negated = turn(angle_count - a);
        const uint16_t half = turn(a + 32768);
        const uint16_t mirrored = turn(32768 - a);
        const uint16_t complement = turn(16384 - a);
        const double m = (static_cast<double>(s) * s + static_cast<double>(c) * c) * unit * unit - 1;
        inv.magnitude_min = std::min(inv.magnitude_min, m);
        inv.magnitude_max = std::max(inv.magnitude_max, m);
        magnitude_sum += m;
        inv.odd_sine += r.sine[negated] == -s;
        inv.even_cosine += r.cosine[negated] == c;
        inv.half_turn += r.sine[half] == -s && r.cosine[half] == -c;
        inv.mirror += r.sine[mirrored] == s && r.cosine[mirrored] == -c;
        inv.complement += r.sine[complement] == c;
        inv.complement_worst = std::max(inv.complement_worst, std::abs(r.sine[complement] - c));
    }
    inv.magnitude_mean = magnitude_sum / angle_count;
    return inv;
}

LibraryFigures library_against(const Reference& ref)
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

double engine_nanoseconds_per_call()
{
    return fastest_nanoseconds_per_call([](uint16_t angle, int16_t& s, int16_t& c) { cordic_sin_cos(angle, s, c); });
}

double steps_nanoseconds_per_call(int steps, int16_t gain)
{
    return fastest_nanoseconds_per_call(
        [steps, gain](uint16_t angle, int16_t& s, int16_t& c) { cordic_sin_cos_steps(angle, steps, gain, s, c); });
}
