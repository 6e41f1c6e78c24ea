#include "report/analysis.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "measure/accuracy.h"
#include "cordic/cordic.h"

namespace {

constexpr double unit = 1.0 / 16384;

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
        figures.mean_abs = static_cast<double>(sum_abs / count);
        figures.rms = static_cast<double>(std::sqrt(sum_square / count));
        figures.snr_db = static_cast<double>(10 * std::log10(signal / sum_square));
        return figures;
    }
};

void engine(uint16_t angle, int16_t& s, int16_t& c)
{
    cordic_sin_cos(angle, s, c);
}

uint16_t turn(uint32_t a)
{
    return static_cast<uint16_t>(a);
}

}  // namespace

Analysis analyse(const Reference& ref, int steps, int16_t gain, uint32_t first, uint32_t angles)
{
    Analysis result;
    result.steps = steps;
    result.gain = gain;
    result.first_angle = first;
    result.angles = angles;
    Accumulator sine;
    Accumulator cosine;
    for (uint32_t a = first; a < first + angles; ++a) {
        int16_t s;
        int16_t c;
        cordic_sin_cos_steps(turn(a), steps, gain, s, c);
        sine.add(turn(a), s, ref.sine[a]);
        cosine.add(turn(a), c, ref.cosine[a]);
    }
    result.sine = sine.finish(angles);
    result.cosine = cosine.finish(angles);
    return result;
}

Invariants check_invariants()
{
    Invariants inv;
    inv.magnitude_min = 1e9;
    inv.magnitude_max = -1e9;
    double magnitude_sum = 0;
    for (uint32_t a = 0; a < angle_count; ++a) {
        int16_t s, c, s_neg, c_neg, s_half, c_half, s_mirror, c_mirror, s_comp, c_comp;
        engine(turn(a), s, c);
        engine(turn(angle_count - a), s_neg, c_neg);
        engine(turn(a + 32768), s_half, c_half);
        engine(turn(32768 - a), s_mirror, c_mirror);
        engine(turn(16384 - a), s_comp, c_comp);
        const double m = (static_cast<double>(s) * s + static_cast<double>(c) * c) * unit * unit - 1;
        inv.magnitude_min = std::min(inv.magnitude_min, m);
        inv.magnitude_max = std::max(inv.magnitude_max, m);
        magnitude_sum += m;
        inv.odd_sine += s_neg == -s;
        inv.even_cosine += c_neg == c;
        inv.half_turn += s_half == -s && c_half == -c;
        inv.mirror += s_mirror == s && c_mirror == -c;
        inv.complement += s_comp == c;
        inv.complement_worst = std::max(inv.complement_worst, std::abs(s_comp - c));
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

double nanoseconds_per_call(int steps)
{
    const int16_t gain = steps > 0 ? cordic_gain(steps) : 0;
    double best = 1e30;
    volatile int32_t sink = 0;
    for (int round = 0; round < 5; ++round) {
        int32_t sum = 0;
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t a = 0; a < angle_count; ++a) {
            int16_t s;
            int16_t c;
            // Each angle depends on nothing before it: throughput, as the
            // benchmarks measure it.
            if (steps > 0)
                cordic_sin_cos_steps(turn(a * 40503u), steps, gain, s, c);
            else
                cordic_sin_cos(turn(a * 40503u), s, c);
            sum += s ^ c;
        }
        const double elapsed =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        sink = sink + sum;
        best = std::min(best, elapsed / angle_count);
    }
    return best;
}
