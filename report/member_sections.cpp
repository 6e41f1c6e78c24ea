// A member's invariants, statistics screen figures and step sweep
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

// The sums of Rows rows' values (values[j][k], the row's at angle first +
// k) against one function's scaled reference, with the signal summed
// already.  The rows go together so that their chains of additions overlap,
// each summed in angle order as alone; the sums are locals, which the
// compiler keeps in registers.
template <size_t Rows>
void sum_rows(uint64_t first, const int32_t* const* values, const double* scaled, uint64_t count, double signal,
              SweepSums* sums)
{
    double sum_abs[Rows] = {}, sum_square[Rows] = {}, worst[Rows] = {};
    uint64_t worst_at[Rows] = {};
    for (uint64_t k = 0; k < count; ++k) {
        for (size_t j = 0; j < Rows; ++j) {
            const double error = values[j][k] - scaled[k];
            const double magnitude = std::fabs(error);
            if (magnitude > worst[j]) {
                worst[j] = magnitude;
                worst_at[j] = k;
            }
            sum_abs[j] += magnitude;
            sum_square[j] += error * error;
        }
    }
    for (size_t j = 0; j < Rows; ++j) {
        sums[j].sum_abs = sum_abs[j];
        sums[j].sum_square = sum_square[j];
        sums[j].signal = signal;
        sums[j].worst = worst[j];
        sums[j].worst_angle = first + worst_at[j];
    }
}

// Rows summed together: with both functions, 16 chains of additions.
constexpr size_t rows_together = 4;

void sum_some_rows(size_t rows, uint64_t first, const int32_t* const* values, const double* scaled, uint64_t count,
                   double signal, SweepSums* sums)
{
    switch (rows) {
        case 4:
            return sum_rows<4>(first, values, scaled, count, signal, sums);
        case 3:
            return sum_rows<3>(first, values, scaled, count, signal, sums);
        case 2:
            return sum_rows<2>(first, values, scaled, count, signal, sums);
        default:
            return sum_rows<1>(first, values, scaled, count, signal, sums);
    }
}

}  // namespace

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

std::vector<MemberSweepRow> member_sweep_rows(const MemberReference& reference, const CordicFormat& member)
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
        // Each thread's buffers, kept from one block to the next: fresh
        // memory for every block cost more in page faults than the block.
        thread_local std::vector<uint32_t> angles;
        thread_local std::vector<double> rs, rc;
        thread_local std::vector<int32_t> s, c;
        angles.resize(count);
        rs.resize(count);
        rc.resize(count);
        s.resize(rows_together * count);
        c.resize(rows_together * count);
        for (uint64_t k = 0; k < count; ++k) {
            angles[k] = static_cast<uint32_t>(first + k);
            long double ls, lc;
            reference.at(first + k, ls, lc);
            rs[k] = static_cast<double>(ls * one);
            rc[k] = static_cast<double>(lc * one);
        }
        // The signal is every row's: summed once, in the same order.
        double sine_signal = 0, cosine_signal = 0;
        for (uint64_t k = 0; k < count; ++k) {
            sine_signal += rs[k] * rs[k];
            cosine_signal += rc[k] * rc[k];
        }
        const int32_t* s_rows[rows_together];
        const int32_t* c_rows[rows_together];
        for (size_t row = 0; row < computed; row += rows_together) {
            const size_t together = std::min(rows_together, computed - row);
            for (size_t j = 0; j < together; ++j) {
                int32_t* const s_row = s.data() + j * count;
                int32_t* const c_row = c.data() + j * count;
                cordic_format_sin_cos_many(&sweep[row + j].format, angles.data(), s_row, c_row, count);
                s_rows[j] = s_row;
                c_rows[j] = c_row;
            }
            sum_some_rows(together, first, s_rows, rs.data(), count, sine_signal, &sine[b * computed + row]);
            sum_some_rows(together, first, c_rows, rc.data(), count, cosine_signal, &cosine[b * computed + row]);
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
    return sweep;
}

void member_sweep_finish(std::vector<MemberSweepRow>& sweep, const MemberAnalysis& full, bool timing)
{
    sweep.back().sine = full.sine;
    sweep.back().cosine = full.cosine;
    // Timed one at a time, after the work on the cores.
    if (timing)
        for (MemberSweepRow& row : sweep) row.nanoseconds = member_nanoseconds_per_call(row.format);
}

std::vector<MemberSweepRow> member_sweep(const MemberReference& reference, const CordicFormat& member,
                                         const MemberAnalysis& full, bool timing)
{
    std::vector<MemberSweepRow> sweep = member_sweep_rows(reference, member);
    member_sweep_finish(sweep, full, timing);
    return sweep;
}
