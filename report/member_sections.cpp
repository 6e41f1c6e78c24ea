// A member's histogram, invariants, first quadrant and step sweep
// (member_sections.h), each in blocks of 65,536 angles across the cores,
// joined in block order so that no figure depends on the number of cores.
#include "report/member_sections.h"

#include <algorithm>
#include <cmath>

#include "measure/accuracy.h"
#include "support/parallel.h"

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
    double signal = 0;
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
        signal += scaled * scaled;
    }

    // The next block's sums after these; the worst keeps the first angle.
    void join(const SweepSums& next)
    {
        if (next.worst > worst) {
            worst = next.worst;
            worst_angle = next.worst_angle;
        }
        sum_abs += next.sum_abs;
        sum_square += next.sum_square;
        signal += next.signal;
    }

    MemberFunctionFigures figures(uint64_t count) const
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

// The histogram's bin of an error of `units` whole units.
size_t bin_of(int64_t units)
{
    return static_cast<size_t>(std::clamp<int64_t>(units, -histogram_reach, histogram_reach) + histogram_reach);
}

}  // namespace

MemberHistogram member_histogram(const MemberReference& reference, const MemberResults& results)
{
    const CordicFormat& f = results.format;
    const auto one = static_cast<long double>(f.one);
    const uint64_t blocks = blocks_of(f.turn);
    std::vector<MemberHistogram> parts(blocks);
    for_each_block(blocks, [&](uint64_t b) {
        MemberHistogram& h = parts[b];
        const uint64_t end = std::min(f.turn, (b + 1) * block_angles);
        for (uint64_t a = b * block_angles; a < end; ++a) {
            if (!results.given[a]) continue;
            long double rs, rc;
            reference.at(a, rs, rc);
            // The value less the reference rounded to a unit: no reference
            // value on the grid lies halfway between two units.
            ++h.sine[bin_of(results.sine[a] - std::llround(rs * one))];
            ++h.cosine[bin_of(results.cosine[a] - std::llround(rc * one))];
            ++h.angles;
        }
    });
    MemberHistogram h;
    for (const MemberHistogram& part : parts) {
        h.angles += part.angles;
        for (size_t i = 0; i < h.sine.size(); ++i) {
            h.sine[i] += part.sine[i];
            h.cosine[i] += part.cosine[i];
        }
    }
    return h;
}

MemberInvariants member_invariants(const MemberResults& r)
{
    const CordicFormat& f = r.format;
    const uint64_t mask = f.turn - 1;
    const uint64_t half = f.turn / 2;
    const auto quarter = static_cast<uint64_t>(f.quarter_turn);
    // 1/one^2, a power of two: the scaling is exact.
    const double unit_squared = std::ldexp(1.0, -2 * (f.value_bits - 2));
    const uint64_t blocks = blocks_of(f.turn);
    std::vector<MemberInvariants> parts(blocks);
    for_each_block(blocks, [&](uint64_t b) {
        MemberInvariants& inv = parts[b];
        inv.magnitude_min = 1e9;
        inv.magnitude_max = -1e9;
        const uint64_t end = std::min(f.turn, (b + 1) * block_angles);
        for (uint64_t a = b * block_angles; a < end; ++a) {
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
            inv.magnitude_mean += m;  // the block's sum until the join
            ++inv.magnitude_out_of;
            inv.largest_sine = std::max(inv.largest_sine, s < 0 ? -s : s);
            inv.largest_cosine = std::max(inv.largest_cosine, c < 0 ? -c : c);
            if (r.given[negated]) {
                ++inv.negated_out_of;
                inv.odd_sine += r.sine[negated] == -s;
                inv.even_cosine += r.cosine[negated] == c;
            }
            if (r.given[half_on]) {
                ++inv.half_turn_out_of;
                inv.half_turn += r.sine[half_on] == -s && r.cosine[half_on] == -c;
            }
            if (r.given[mirrored]) {
                ++inv.mirror_out_of;
                inv.mirror += r.sine[mirrored] == s && r.cosine[mirrored] == -c;
            }
            if (r.given[complement]) {
                ++inv.complement_out_of;
                inv.complement += r.sine[complement] == c;
                const int64_t apart = r.sine[complement] - c;
                inv.complement_worst = std::max(inv.complement_worst, apart < 0 ? -apart : apart);
            }
        }
    });
    MemberInvariants inv;
    inv.magnitude_min = 1e9;
    inv.magnitude_max = -1e9;
    inv.value_limit = (int64_t{1} << (f.value_bits - 1)) - 1;
    double magnitude_sum = 0;
    for (const MemberInvariants& p : parts) {
        inv.magnitude_min = std::min(inv.magnitude_min, p.magnitude_min);
        inv.magnitude_max = std::max(inv.magnitude_max, p.magnitude_max);
        magnitude_sum += p.magnitude_mean;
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
    if (inv.magnitude_out_of == 0) inv.magnitude_min = inv.magnitude_max = 0;
    inv.magnitude_mean = inv.magnitude_out_of ? magnitude_sum / static_cast<double>(inv.magnitude_out_of) : 0;
    return inv;
}

MemberAnalysis member_first_quadrant(const MemberReference& reference, const MemberResults& results)
{
    MemberResults quadrant = results;
    const auto quarter = static_cast<uint64_t>(results.format.quarter_turn);
    std::fill(quadrant.given.begin() + static_cast<std::ptrdiff_t>(quarter), quadrant.given.end(), false);
    quadrant.count = static_cast<uint64_t>(
        std::count(quadrant.given.begin(), quadrant.given.begin() + static_cast<std::ptrdiff_t>(quarter), true));
    return member_analyse(reference, quadrant);
}

MemberScreenFigures member_screen_figures(const MemberResults& results)
{
    const CordicFormat& f = results.format;
    const auto quarter = static_cast<uint64_t>(f.quarter_turn);
    const auto one = static_cast<double>(f.one);
    const uint64_t blocks = blocks_of(quarter);
    std::vector<ErrorTally> parts(blocks);
    for_each_block(blocks, [&](uint64_t b) {
        const uint64_t end = std::min(quarter, (b + 1) * block_angles);
        for (uint64_t a = b * block_angles; a < end; ++a) {
            const double radians = static_cast<double>(a) / static_cast<double>(quarter) * pi / 2.0;
            tally_error(parts[b],
                        {std::sin(radians) - results.sine[a] / one, std::cos(radians) - results.cosine[a] / one});
        }
    });
    ErrorTally tally;
    for (const ErrorTally& part : parts) {
        tally.worst = std::max(tally.worst, part.worst);
        tally.total += part.total;
    }
    return {tally.worst, 0.5 * tally.total / static_cast<double>(quarter)};
}

std::vector<MemberSweepRow> member_sweep(const MemberReference& reference, const CordicFormat& member,
                                         const MemberAnalysis& full, bool timing)
{
    const int rows = member.steps;
    std::vector<MemberSweepRow> sweep(static_cast<size_t>(rows));
    for (int k = 0; k < rows; ++k)
        cordic_format_derive(member.value_bits, member.angle_bits, k + 1, &sweep[static_cast<size_t>(k)].format);
    const uint64_t blocks = blocks_of(member.turn);
    // [block][row]: each block's sums for the rows below the member's own.
    const auto computed = static_cast<size_t>(rows - 1);
    std::vector<SweepSums> sine(blocks * computed), cosine(blocks * computed);
    const auto one = static_cast<long double>(member.one);
    for_each_block(blocks, [&](uint64_t b) {
        const uint64_t first = b * block_angles;
        const uint64_t count = std::min(block_angles, member.turn - first);
        std::vector<uint32_t> angles(count);
        std::vector<double> rs(count), rc(count);
        for (uint64_t k = 0; k < count; ++k) {
            angles[k] = static_cast<uint32_t>(first + k);
            long double ls, lc;
            reference.at(first + k, ls, lc);
            rs[k] = static_cast<double>(ls * one);
            rc[k] = static_cast<double>(lc * one);
        }
        std::vector<int32_t> s(count), c(count);
        for (size_t row = 0; row < computed; ++row) {
            cordic_format_sin_cos_many(&sweep[row].format, angles.data(), s.data(), c.data(), count);
            SweepSums& ss = sine[b * computed + row];
            SweepSums& cs = cosine[b * computed + row];
            for (uint64_t k = 0; k < count; ++k) {
                ss.add(first + k, s[k], rs[k]);
                cs.add(first + k, c[k], rc[k]);
            }
        }
    });
    for (size_t row = 0; row < computed; ++row) {
        for (uint64_t b = 1; b < blocks; ++b) {
            sine[row].join(sine[b * computed + row]);
            cosine[row].join(cosine[b * computed + row]);
        }
        sweep[row].sine = sine[row].figures(member.turn);
        sweep[row].cosine = cosine[row].figures(member.turn);
    }
    sweep.back().sine = full.sine;
    sweep.back().cosine = full.cosine;
    // Timed one at a time, after the work on the cores.
    if (timing)
        for (MemberSweepRow& row : sweep) row.nanoseconds = member_nanoseconds_per_call(row.format);
    return sweep;
}
