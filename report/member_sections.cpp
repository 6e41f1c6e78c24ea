// A member's histogram, invariants, first quadrant and step sweep
// (member_sections.h), each in blocks of 65,536 angles across the cores,
// joined in block order so that no figure depends on the number of cores.
#include "report/member_sections.h"

#include <algorithm>
#include <cmath>

#include "measure/accuracy.h"
#include "support/parallel.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define SWEEP_SUMS_IN_AVX2 1
#endif

namespace {

constexpr uint64_t block_angles = 65536;

uint64_t blocks_of(uint64_t angles)
{
    return (angles + block_angles - 1) / block_angles;
}

// One function's sums over a block of angles for the sweep, in units.  In
// double, not the long double of the full figures: the rows' figures are
// shown to a hundredth of a unit, and x87 sums would double the sweep's time
// at 24 bits.
struct SweepSums {
    double sum_abs = 0;
    double sum_square = 0;
    double worst = 0;
    uint64_t worst_angle = 0;

    void add(uint64_t a, int32_t value, double scaled)
    {
        const double error = value - scaled;
        const double magnitude = std::fabs(error);
        if (magnitude > worst) {
            worst = magnitude;
            worst_angle = a;
        }
        sum_abs += magnitude;
        sum_square += error * error;
    }

    // The values of `count` angles from `first` against their scaled
    // references: in four interleaved partial sums, so that the additions
    // overlap (the loop is the sweep's cost), added in lane order after.
    void add_all(uint64_t first, const int32_t* values, const double* scaled, uint64_t count)
    {
        double abs_part[4] = {0, 0, 0, 0}, square_part[4] = {0, 0, 0, 0};
        uint64_t k = 0;
#if defined(SWEEP_SUMS_IN_AVX2)
        if (__builtin_cpu_supports("avx2"))
            k = add_quads_avx2(first, values, scaled, count, abs_part, square_part);
        else
#endif
            for (; k + 4 <= count; k += 4) {
                double magnitude[4];
                for (int j = 0; j < 4; ++j) {
                    const double error = values[k + j] - scaled[k + j];
                    magnitude[j] = std::fabs(error);
                    abs_part[j] += magnitude[j];
                    square_part[j] += error * error;
                }
                const double most =
                    std::max(std::max(magnitude[0], magnitude[1]), std::max(magnitude[2], magnitude[3]));
                if (most > worst) keep_worst(first + k, magnitude);
            }
        sum_abs += (abs_part[0] + abs_part[1]) + (abs_part[2] + abs_part[3]);
        sum_square += (square_part[0] + square_part[1]) + (square_part[2] + square_part[3]);
        for (; k < count; ++k) add(first + k, values[k], scaled[k]);
    }

    // The worst of four magnitudes from angle `a` on, in angle order.
    void keep_worst(uint64_t a, const double magnitude[4])
    {
        for (int j = 0; j < 4; ++j)
            if (magnitude[j] > worst) {
                worst = magnitude[j];
                worst_angle = a + static_cast<uint64_t>(j);
            }
    }

#if defined(SWEEP_SUMS_IN_AVX2)
    // add_all's four partial sums as the four lanes of AVX2 registers: the
    // same operations on each lane in the same order (no fused multiply-add),
    // so the same bits.  Returns the angles summed, a multiple of four.
    __attribute__((target("avx2"))) uint64_t add_quads_avx2(uint64_t first, const int32_t* values, const double* scaled,
                                                            uint64_t count, double abs_part[4], double square_part[4])
    {
        __m256d abs_sum = _mm256_loadu_pd(abs_part), square_sum = _mm256_loadu_pd(square_part);
        const __m256d sign = _mm256_set1_pd(-0.0);
        __m256d worst_so_far = _mm256_set1_pd(worst);
        uint64_t k = 0;
        for (; k + 4 <= count; k += 4) {
            const __m256d value = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k)));
            const __m256d error = _mm256_sub_pd(value, _mm256_loadu_pd(scaled + k));
            const __m256d magnitude = _mm256_andnot_pd(sign, error);
            abs_sum = _mm256_add_pd(abs_sum, magnitude);
            square_sum = _mm256_add_pd(square_sum, _mm256_mul_pd(error, error));
            if (_mm256_movemask_pd(_mm256_cmp_pd(magnitude, worst_so_far, _CMP_GT_OQ)) != 0) {
                double lanes[4];
                _mm256_storeu_pd(lanes, magnitude);
                keep_worst(first + k, lanes);
                worst_so_far = _mm256_set1_pd(worst);
            }
        }
        _mm256_storeu_pd(abs_part, abs_sum);
        _mm256_storeu_pd(square_part, square_sum);
        return k;
    }
#endif

    // The next block's sums after these; the worst keeps the first angle.
    void join(const SweepSums& next)
    {
        if (next.worst > worst) {
            worst = next.worst;
            worst_angle = next.worst_angle;
        }
        sum_abs += next.sum_abs;
        sum_square += next.sum_square;
    }

    // `signal`: the sum of the squared reference over the turn, the same
    // for every row.
    MemberFunctionFigures figures(uint64_t count, double signal) const
    {
        MemberFunctionFigures f;
        f.worst_units = worst;
        f.worst_angle = worst_angle;
        f.mean_abs_units = sum_abs / static_cast<double>(count);
        f.rms_units = std::sqrt(sum_square / static_cast<double>(count));
        f.snr_db = 10 * std::log10(signal / sum_square);
        return f;
    }
};

// One block's part of every section: angles `first` to `end` - 1.
struct BlockParts {
    MemberHistogram histogram;
    MemberInvariants invariants;
    ErrorTally screen;
    double signal[2] = {0, 0};            // the sine's and cosine's squared reference, summed
    std::vector<SweepSums> sine, cosine;  // [row], the rows below the member's own
};

// The invariants of `r` on the block's angles (their partners anywhere on
// the turn); the magnitudes' sum is kept in magnitude_mean until the join.
void block_invariants(const MemberResults& r, uint64_t first, uint64_t end, MemberInvariants& inv)
{
    const CordicFormat& f = r.format;
    const uint64_t mask = f.turn - 1;
    const uint64_t half = f.turn / 2;
    const auto quarter = static_cast<uint64_t>(f.quarter_turn);
    // 1/one^2, a power of two: the scaling is exact.
    const double unit_squared = std::ldexp(1.0, -2 * (f.value_bits - 2));
    inv.magnitude_min = 1e9;
    inv.magnitude_max = -1e9;
    for (uint64_t a = first; a < end; ++a) {
        if (!r.given[a]) continue;
        const int64_t s = r.sine[a];
        const int64_t c = r.cosine[a];
        const uint64_t negated = (f.turn - a) & mask;
        const uint64_t half_on = (a + half) & mask;
        const uint64_t mirrored = (half - a) & mask;
        const uint64_t complement = (quarter - a) & mask;
        const double m =
            (static_cast<double>(s) * static_cast<double>(s) + static_cast<double>(c) * static_cast<double>(c)) *
                unit_squared -
            1;
        inv.magnitude_min = std::min(inv.magnitude_min, m);
        inv.magnitude_max = std::max(inv.magnitude_max, m);
        inv.magnitude_mean += m;
        ++inv.magnitude_out_of;
        inv.largest_sine = std::max(inv.largest_sine, s < 0 ? -s : s);
        inv.largest_cosine = std::max(inv.largest_cosine, c < 0 ? -c : c);
        invariants_partners(inv, r, s, c, negated, half_on, mirrored, complement);
    }
}

// The next block's invariants after `inv`'s.
void join_invariants(MemberInvariants& inv, const MemberInvariants& p)
{
    inv.magnitude_min = std::min(inv.magnitude_min, p.magnitude_min);
    inv.magnitude_max = std::max(inv.magnitude_max, p.magnitude_max);
    inv.magnitude_mean += p.magnitude_mean;
    inv.largest_sine = std::max(inv.largest_sine, p.largest_sine);
    inv.largest_cosine = std::max(inv.largest_cosine, p.largest_cosine);
    inv.odd_sine += p.odd_sine;
    inv.even_cosine += p.even_cosine;
    inv.half_turn += p.half_turn;
    inv.mirror += p.mirror;
    inv.complement += p.complement;
    inv.complement_worst = std::max(inv.complement_worst, p.complement_worst);
    inv.magnitude_out_of += p.magnitude_out_of;
    inv.negated_out_of += p.negated_out_of;
    inv.half_turn_out_of += p.half_turn_out_of;
    inv.mirror_out_of += p.mirror_out_of;
    inv.complement_out_of += p.complement_out_of;
}

}  // namespace

size_t member_histogram_bin(int64_t value, long double scaled)
{
    // The reference rounded as llround rounds, without its switch of the
    // x87 rounding mode at every angle.
    const int64_t units = reference_nearest(scaled);
    return static_cast<size_t>(std::clamp<int64_t>(value - units, -histogram_reach, histogram_reach) + histogram_reach);
}

MemberSections member_sections(const MemberReference& reference, const MemberResults& member,
                               const MemberResults& tested, unsigned workers)
{
    const CordicFormat& f = member.format;
    MemberSections m;
    const auto quarter = static_cast<uint64_t>(f.quarter_turn);

    // The sweep's members: the member's widths with 1 to N steps.
    m.sweep.resize(static_cast<size_t>(f.steps));
    for (int k = 0; k < f.steps; ++k)
        cordic_format_derive(f.value_bits, f.angle_bits, k + 1, &m.sweep[static_cast<size_t>(k)].format);
    const auto computed = static_cast<size_t>(f.steps - 1);

    // One pass over the blocks for the rest: each block's reference is
    // looked up once for the histogram and every row of the sweep.
    const auto one = static_cast<long double>(f.one);
    const double one_double = static_cast<double>(f.one);
    const uint64_t blocks = blocks_of(f.turn);
    std::vector<BlockParts> parts(blocks);
    for_each_block(
        blocks,
        [&](uint64_t b) {
            BlockParts& part = parts[b];
            const uint64_t first = b * block_angles;
            const uint64_t count = std::min(block_angles, f.turn - first);
            // Each thread's buffers serve its next block too.
            thread_local std::vector<uint32_t> angles;
            thread_local std::vector<double> rs, rc;
            thread_local std::vector<int32_t> s, c;
            angles.resize(count);
            rs.resize(count);
            rc.resize(count);
            s.resize(count);
            c.resize(count);
            // The signal's sums kept here, not stored at every angle.
            double signal_sine = 0, signal_cosine = 0;
            for (uint64_t k = 0; k < count; ++k) {
                const uint64_t a = first + k;
                angles[k] = static_cast<uint32_t>(a);
                long double ls, lc;
                reference.at(a, ls, lc);
                const long double scaled_sine = ls * one, scaled_cosine = lc * one;
                rs[k] = static_cast<double>(scaled_sine);
                rc[k] = static_cast<double>(scaled_cosine);
                signal_sine += rs[k] * rs[k];
                signal_cosine += rc[k] * rc[k];
                ++part.histogram.sine[member_histogram_bin(member.sine[a], scaled_sine)];
                ++part.histogram.cosine[member_histogram_bin(member.cosine[a], scaled_cosine)];
                ++part.histogram.angles;
                // The statistics screen: the first quadrant against the library
                // in double, as the screen compares.
                if (a < quarter) {
                    const double radians = static_cast<double>(a) / static_cast<double>(quarter) * pi / 2.0;
                    tally_error(part.screen, {std::sin(radians) - member.sine[a] / one_double,
                                              std::cos(radians) - member.cosine[a] / one_double});
                }
            }
            part.signal[0] = signal_sine;
            part.signal[1] = signal_cosine;
            block_invariants(tested, first, first + count, part.invariants);
            part.sine.resize(computed);
            part.cosine.resize(computed);
            for (size_t row = 0; row < computed; ++row) {
                cordic_format_sin_cos_many(&m.sweep[row].format, angles.data(), s.data(), c.data(), count);
                part.sine[row].add_all(first, s.data(), rs.data(), count);
                part.cosine[row].add_all(first, c.data(), rc.data(), count);
            }
        },
        workers);

    MemberInvariants& inv = m.invariants;
    inv.magnitude_min = 1e9;
    inv.magnitude_max = -1e9;
    ErrorTally screen;
    double signal[2] = {0, 0};
    for (const BlockParts& part : parts) {
        signal[0] += part.signal[0];
        signal[1] += part.signal[1];
        m.histogram.angles += part.histogram.angles;
        for (size_t i = 0; i < m.histogram.sine.size(); ++i) {
            m.histogram.sine[i] += part.histogram.sine[i];
            m.histogram.cosine[i] += part.histogram.cosine[i];
        }
        join_invariants(inv, part.invariants);
        screen.worst = std::max(screen.worst, part.screen.worst);
        screen.total += part.screen.total;
    }
    if (inv.magnitude_out_of == 0) inv.magnitude_min = inv.magnitude_max = 0;
    inv.magnitude_mean = inv.magnitude_out_of ? inv.magnitude_mean / static_cast<double>(inv.magnitude_out_of) : 0;
    inv.value_limit = (int64_t{1} << (f.value_bits - 1)) - 1;
    m.screen = {screen.worst, 0.5 * screen.total / static_cast<double>(quarter)};

    for (size_t row = 0; row < computed; ++row) {
        for (uint64_t b = 1; b < blocks; ++b) {
            parts[0].sine[row].join(parts[b].sine[row]);
            parts[0].cosine[row].join(parts[b].cosine[row]);
        }
        m.sweep[row].sine = parts[0].sine[row].figures(f.turn, signal[0]);
        m.sweep[row].cosine = parts[0].cosine[row].figures(f.turn, signal[1]);
    }
    return m;
}

void member_sections_complete(MemberSections& m, const MemberAnalysis& full, const MemberAnalysis& first_quadrant,
                              bool timing)
{
    m.first_quadrant = first_quadrant;
    m.sweep.back().sine = full.sine;
    m.sweep.back().cosine = full.cosine;
    // Timed one at a time, after the work on the cores.
    if (timing)
        for (MemberSweepRow& row : m.sweep) row.nanoseconds = member_nanoseconds_per_call(row.format);
}
