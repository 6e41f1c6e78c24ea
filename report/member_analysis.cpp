// A member's reference and figures.
#include "report/member_analysis.h"

#include <mpfr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include "report/fftw_plans.h"
#include "report/reference.h"
#include "support/parallel.h"

namespace {

constexpr int precision_bits = 128;
constexpr uint64_t block_angles = 65536;

// Partial sums of one function over one block of angles.
struct FunctionSums {
    long double sum_abs = 0;
    long double sum_square = 0;
    long double signal = 0;
    long double worst = 0;
    uint64_t worst_angle = 0;
    uint64_t exact = 0;

    void add(uint64_t a, int32_t value, long double reference, long double one)
    {
        const long double scaled = reference * one;
        const long double error = value - scaled;
        const long double magnitude = std::fabs(error);
        if (magnitude > worst) {
            worst = magnitude;
            worst_angle = a;
        }
        sum_abs += magnitude;
        sum_square += error * error;
        signal += scaled * scaled;
        // Equal to the reference rounded to a unit: within half a unit of it
        // (no reference value on the grid lies exactly halfway).
        exact += magnitude < 0.5L;
    }

    // The next block's sums after these: the worst keeps the first angle,
    // as one pass in angle order would.
    void join(const FunctionSums& next)
    {
        if (next.worst > worst) {
            worst = next.worst;
            worst_angle = next.worst_angle;
        }
        sum_abs += next.sum_abs;
        sum_square += next.sum_square;
        signal += next.signal;
        exact += next.exact;
    }
};

// The pair's worst phase (kept as the point (dot, |cross|), with atan2 only
// at the end) and worst magnitude over one block.
struct PairSums {
    double worst_key = -1;
    long double worst_dot = 1;
    long double worst_cross = 0;
    uint64_t worst_phase_angle = 0;
    double worst_magnitude = 0;
    uint64_t worst_magnitude_angle = 0;

    void add(uint64_t a, int32_t s, int32_t c, long double rs, long double rc, double one)
    {
        // The origin has no direction: it counts as the direction of angle 0.
        const long double y = s == 0 && c == 0 ? 0.0L : s;
        const long double x = s == 0 && c == 0 ? 1.0L : c;
        const long double cross = y * rc - x * rs;
        const long double dot = x * rc + y * rs;
        const long double across = std::fabs(cross);
        // An increasing function of atan2(|cross|, dot) on [0, pi], worked
        // out only where it may exceed the worst so far: with dot >= 0 the
        // key is across / (dot + across), and below (1 - 2^-40) times the
        // worst it rounds to no more than the worst.
        const bool below = dot >= 0 && worst_key >= 0 &&
                           across < static_cast<long double>(worst_key) * (1 - 0x1p-40L) * (dot + across);
        if (!below) {
            const double key = static_cast<double>(dot >= 0 ? across / (dot + across) : 2 - across / (across - dot));
            if (key > worst_key) {
                worst_key = key;
                worst_dot = dot;
                worst_cross = across;
                worst_phase_angle = a;
            }
        }
        // |sqrt(s^2 + c^2) - one| only where it may exceed the worst so far:
        // the square (exact in double, below 2^53) well inside the squares of
        // one -+ the worst needs no root.
        const double square = static_cast<double>(s) * s + static_cast<double>(c) * c;
        const double low = one - worst_magnitude, high = one + worst_magnitude;
        if (worst_magnitude > 0 && low > 0 && square > low * low * (1 + 0x1p-30) &&
            square < high * high * (1 - 0x1p-30))
            return;
        const double length = std::sqrt(square);
        const double magnitude = std::fabs(length - one);
        if (magnitude > worst_magnitude) {
            worst_magnitude = magnitude;
            worst_magnitude_angle = a;
        }
    }

    void join(const PairSums& next)
    {
        if (next.worst_key > worst_key) {
            worst_key = next.worst_key;
            worst_dot = next.worst_dot;
            worst_cross = next.worst_cross;
            worst_phase_angle = next.worst_phase_angle;
        }
        if (next.worst_magnitude > worst_magnitude) {
            worst_magnitude = next.worst_magnitude;
            worst_magnitude_angle = next.worst_magnitude_angle;
        }
    }
};

MemberFunctionFigures function_figures(const FunctionSums& sums, uint64_t count)
{
    MemberFunctionFigures f;
    f.worst_units = static_cast<double>(sums.worst);
    f.worst_angle = sums.worst_angle;
    f.exact = sums.exact;
    if (count == 0) return f;
    f.mean_abs_units = static_cast<double>(sums.sum_abs / count);
    f.rms_units = static_cast<double>(std::sqrt(sums.sum_square / count));
    f.snr_db = static_cast<double>(10 * std::log10(sums.signal / sums.sum_square));
    return f;
}

// Transforms above 2^16 points run on this many of FFTW's threads.  FFTW
// splits a transform of 2^17 to 2^24 points among a power of two of
// threads without changing its arithmetic, so the bins, and the figures,
// are bit for bit those of one thread whatever the number of cores (a test
// compares them).
constexpr int transform_threads = 8;
constexpr int threaded_from_points = 1 << 17;

// Writes zeros over [p, p + bytes) in blocks across the cores: the first
// touch of fresh memory is most of the cost of a transform's buffers (the
// kernel clears each page), and one thread clearing 256 MB takes longer
// than the transform.
void clear_across_cores(void* p, size_t bytes)
{
    constexpr size_t chunk = size_t{1} << 21;
    auto* const bytes_at = static_cast<unsigned char*>(p);
    for_each_block((bytes + chunk - 1) / chunk, [&](uint64_t b) {
        const size_t first = static_cast<size_t>(b) * chunk;
        std::memset(bytes_at + first, 0, std::min(chunk, bytes - first));
    });
}

// The real transform of one size with the buffers it was planned for.  Planning 2^24 points costs as much as a
// transform (its twiddle factors), so one is kept for the next member of the same angle bits (kept_transform()).
class SpectrumTransform {
public:
    explicit SpectrumTransform(int n) : n_(n)
    {
        const auto bins = static_cast<size_t>(n / 2 + 1);
        in_ = fftw_alloc_real(static_cast<size_t>(n));
        out_ = fftw_alloc_complex(bins);
        if (!in_ || !out_) {
            release();
            throw std::bad_alloc();
        }
        try {
            plan_ = report_fftw_plan_r2c(n, in_, out_, n >= threaded_from_points ? transform_threads : 1);
        } catch (...) {
            release();
            throw;
        }
        if (!plan_) {
            release();
            throw std::runtime_error("FFTW could not plan a transform of " + std::to_string(n) + " points");
        }
        // Made before its first use, on a thread of its own: the buffers'
        // first touch is done here too.
        clear_across_cores(in_, sizeof(double) * static_cast<size_t>(n));
        clear_across_cores(out_, sizeof(fftw_complex) * bins);
    }
    SpectrumTransform(const SpectrumTransform&) = delete;
    SpectrumTransform& operator=(const SpectrumTransform&) = delete;
    ~SpectrumTransform() { release(); }

    int points() const { return n_; }

    // The spectral figures of one function's values over the whole turn.
    SpectralFigures figures(const std::vector<int32_t>& values)
    {
        const std::lock_guard<std::mutex> hold(use_);
        const auto points = static_cast<uint64_t>(n_);
        for_each_block((points + block_angles - 1) / block_angles, [&](uint64_t b) {
            const uint64_t end = std::min(points, (b + 1) * block_angles);
            for (uint64_t k = b * block_angles; k < end; ++k) in_[k] = values[k];
        });
        fftw_execute(plan_);
        return analysis_spectral_figures_from_bins(out_, n_);
    }

private:
    void release()
    {
        if (plan_) report_fftw_destroy(plan_);
        fftw_free(in_);
        fftw_free(out_);
    }

    int n_;
    double* in_ = nullptr;
    fftw_complex* out_ = nullptr;
    fftw_plan plan_ = nullptr;
    std::mutex use_;  // one transform at a time on the buffers
};

// The transform of the last angle bits asked for, made on a thread of its
// own from the time it is asked for (member_prepare_spectrum), so the
// planning runs beside the reference and the member's results.
struct KeptTransform {
    std::mutex lock;
    int angle_bits = 0;
    std::shared_future<std::shared_ptr<SpectrumTransform>> made;
};

// Never destroyed: the default report's transforms end with fftw_cleanup()
// when the program ends, after which no plan may be destroyed.
KeptTransform& kept_transform()
{
    static KeptTransform* const kept = new KeptTransform;
    return *kept;
}

std::shared_ptr<SpectrumTransform> spectrum_transform(int angle_bits)
{
    member_prepare_spectrum(angle_bits);
    KeptTransform& kept = kept_transform();
    std::shared_future<std::shared_ptr<SpectrumTransform>> made;
    {
        const std::lock_guard<std::mutex> hold(kept.lock);
        made = kept.made;
    }
    return made.get();
}

}  // namespace

void member_prepare_spectrum(int angle_bits)
{
    KeptTransform& kept = kept_transform();
    const std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.angle_bits == angle_bits && kept.made.valid()) return;
    kept.angle_bits = angle_bits;
    // The previous size's transform is let go first: two of 2^24 points
    // would hold half a gigabyte.
    kept.made = {};
    const int n = 1 << angle_bits;
    kept.made = std::async(std::launch::async, [n] { return std::make_shared<SpectrumTransform>(n); }).share();
}

namespace {

// MPFR's sine and cosine of u * step / 2^(P-1) * pi radians (2^P units to
// the turn) for u from 0 to count - 1, rounded to long double, in blocks
// across the cores.
void mpfr_sin_cos_of(int angle_bits, uint64_t step, uint64_t count, std::vector<long double>& sine,
                     std::vector<long double>& cosine)
{
    sine.resize(count);
    cosine.resize(count);
    reference_mpfr_throws();
    const uint64_t blocks = (count + block_angles - 1) / block_angles;
    for_each_block(blocks, [&](uint64_t b) {
        mpfr_t half_turn, angle, s, c;
        mpfr_inits2(precision_bits, half_turn, angle, s, c, static_cast<mpfr_ptr>(nullptr));
        mpfr_const_pi(half_turn, MPFR_RNDN);
        const uint64_t end = std::min(count, (b + 1) * block_angles);
        for (uint64_t u = b * block_angles; u < end; ++u) {
            mpfr_mul_ui(angle, half_turn, static_cast<unsigned long>(u * step), MPFR_RNDN);
            mpfr_div_2ui(angle, angle, static_cast<unsigned long>(angle_bits - 1), MPFR_RNDN);
            mpfr_sin_cos(s, c, angle, MPFR_RNDN);
            sine[u] = mpfr_get_ld(s, MPFR_RNDN);
            cosine[u] = mpfr_get_ld(c, MPFR_RNDN);
        }
        mpfr_clears(half_turn, angle, s, c, static_cast<mpfr_ptr>(nullptr));
        mpfr_free_cache();
    });
}

// Up to this many angle bits the octant's values are MPFR's own rounded to
// long double (reference.h); beyond, the octant is split and added in long
// double.
constexpr int direct_angle_bits = 16;

}  // namespace

MemberReference member_reference(int angle_bits)
{
    MemberReference ref;
    ref.angle_bits = angle_bits;
    ref.precision_bits = precision_bits;
    const uint64_t values = (uint64_t{1} << (angle_bits - 3)) + 1;
    if (angle_bits <= direct_angle_bits) {
        // Rounding to long double costs half a unit in its last place.
        ref.bound = std::ldexp(1.0L, -64);
        reference_octant(angle_bits, values, ref.sine, ref.cosine);
        return ref;
    }
    // u = h * 2^k + l: MPFR on the coarse angles h * 2^k and the fine ones
    // l, then sin(a + b) = sin a cos b + cos a sin b and cos(a + b) = cos a
    // cos b - sin a sin b in long double (2^(P-3) calls become about
    // 2^((P-1)/2)).  Each of the four values is within 2^-65 of the true
    // one and below 1, each product and the sum round once more by 2^-65 at
    // most: within 2^-62 of the true value in all.
    ref.bound = std::ldexp(1.0L, -62);
    ref.added = true;
    const int fine_bits = (angle_bits - 3 + 1) / 2;
    const uint64_t fine = uint64_t{1} << fine_bits;
    std::vector<long double> coarse_sine, coarse_cosine, fine_sine, fine_cosine;
    mpfr_sin_cos_of(angle_bits, fine, (values - 1) / fine + 1, coarse_sine, coarse_cosine);
    mpfr_sin_cos_of(angle_bits, 1, fine, fine_sine, fine_cosine);
    ref.sine.resize(values);
    ref.cosine.resize(values);
    for_each_block((values + block_angles - 1) / block_angles, [&](uint64_t b) {
        const uint64_t end = std::min(values, (b + 1) * block_angles);
        for (uint64_t u = b * block_angles; u < end; ++u) {
            const uint64_t h = u >> fine_bits, l = u & (fine - 1);
            ref.sine[u] = coarse_sine[h] * fine_cosine[l] + coarse_cosine[h] * fine_sine[l];
            ref.cosine[u] = coarse_cosine[h] * fine_cosine[l] - coarse_sine[h] * fine_sine[l];
        }
    });
    return ref;
}

namespace {

// One block's sums.
struct BlockSums {
    FunctionSums sine, cosine;
    PairSums pair;
};

}  // namespace

namespace {

// The figures of joined sums over `angles` angles given.
MemberAnalysis figures_of(const CordicFormat& f, uint64_t angles, const BlockSums& total)
{
    MemberAnalysis a;
    a.format = f;
    a.angles = angles;
    a.sine = function_figures(total.sine, angles);
    a.cosine = function_figures(total.cosine, angles);
    const PairSums& p = total.pair;
    // Radians to the member's angle units: 2^P over 2 pi.
    const long double units_per_radian = std::ldexp(1.0L, f.angle_bits - 1) / 3.14159265358979323846264338327950288L;
    if (p.worst_key >= 0)
        a.worst_phase_units = static_cast<double>(std::atan2(p.worst_cross, p.worst_dot) * units_per_radian);
    a.worst_phase_angle = p.worst_phase_angle;
    a.worst_magnitude_units = p.worst_magnitude;
    a.worst_magnitude_angle = p.worst_magnitude_angle;
    return a;
}

// The angles given from `first` up to `end`.
uint64_t given_in(const MemberResults& results, uint64_t first, uint64_t end)
{
    if (first == 0 && end == results.format.turn) return results.count;
    return static_cast<uint64_t>(std::count(results.given.begin() + static_cast<std::ptrdiff_t>(first),
                                            results.given.begin() + static_cast<std::ptrdiff_t>(end), true));
}

// member_analyse over [first, end), and where `quadrant` is given (the
// whole turn, its quarter a whole number of blocks) the first quadrant's
// figures from the same blocks' sums.
MemberAnalysis analyse(const MemberReference& ref, const MemberResults& results, uint64_t first, uint64_t end,
                       MemberAnalysis* quadrant, unsigned workers = 0)
{
    const CordicFormat& f = results.format;
    end = std::min(end, f.turn);
    const bool whole = first == 0 && end == f.turn;
    // Blocks of the whole turn's grid, those outside the range left empty,
    // so that a range's figures join as the whole turn's do.
    const uint64_t blocks = (end + block_angles - 1) / block_angles;
    std::vector<BlockSums> sums(blocks);
    const auto one = static_cast<long double>(f.one);
    const bool all = whole && results.count == f.turn;
    SpectralFigures spectra[2];
    // The two spectra, one after the other on FFTW's threads, run beside
    // the blocks.
    std::future<void> spectral;
    if (all) {
        spectral = std::async(std::launch::async, [&] {
            const std::shared_ptr<SpectrumTransform> transform = spectrum_transform(f.angle_bits);
            spectra[0] = transform->figures(results.sine);
            spectra[1] = transform->figures(results.cosine);
        });
    }
    for_each_block(
        blocks,
        [&](uint64_t b) {
            // A local copy: sums that the compiler need not store and load for
            // fear of the results' arrays.
            BlockSums s;
            const uint64_t stop = std::min(end, (b + 1) * block_angles);
            for (uint64_t angle = std::max(first, b * block_angles); angle < stop; ++angle) {
                if (!results.given[angle]) continue;
                long double rs, rc;
                ref.at(angle, rs, rc);
                s.sine.add(angle, results.sine[angle], rs, one);
                s.cosine.add(angle, results.cosine[angle], rc, one);
                s.pair.add(angle, results.sine[angle], results.cosine[angle], rs, rc, static_cast<double>(f.one));
            }
            sums[b] = s;
        },
        workers);
    if (all) spectral.get();
    BlockSums total = sums[0];
    const auto quarter = static_cast<uint64_t>(f.quarter_turn);
    const uint64_t quarter_blocks = quarter / block_angles;
    for (uint64_t b = 1; b < blocks; ++b) {
        if (quadrant && b == quarter_blocks) *quadrant = figures_of(f, given_in(results, 0, quarter), total);
        total.sine.join(sums[b].sine);
        total.cosine.join(sums[b].cosine);
        total.pair.join(sums[b].pair);
    }
    MemberAnalysis a = figures_of(f, given_in(results, first, end), total);
    if (all) {
        a.sine.spectrum = spectra[0];
        a.cosine.spectrum = spectra[1];
    }
    return a;
}

}  // namespace

MemberAnalysis member_analyse(const MemberReference& ref, const MemberResults& results)
{
    return analyse(ref, results, 0, results.format.turn, nullptr);
}

MemberAnalysis member_analyse(const MemberReference& ref, const MemberResults& results, uint64_t first, uint64_t end)
{
    return analyse(ref, results, first, end, nullptr);
}

MemberAnalysis member_analyse(const MemberReference& ref, const MemberResults& results, MemberAnalysis& first_quadrant,
                              unsigned workers)
{
    const auto quarter = static_cast<uint64_t>(results.format.quarter_turn);
    if (quarter % block_angles != 0) {
        first_quadrant = analyse(ref, results, 0, quarter, nullptr, workers);
        return analyse(ref, results, 0, results.format.turn, nullptr, workers);
    }
    return analyse(ref, results, 0, results.format.turn, &first_quadrant, workers);
}

double member_nanoseconds_per_call(const CordicFormat& format)
{
    double best = 1e30;
    volatile uint32_t sink = 0;
    constexpr uint32_t calls = 65536;
    for (int round = 0; round < 5; ++round) {
        uint32_t sum = 0;
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t k = 0; k < calls; ++k) {
            int32_t s, c;
            cordic_format_sin_cos(&format, k * 40503u, &s, &c);
            sum += static_cast<uint32_t>(s ^ c);
        }
        const double elapsed =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        sink = sink + sum;
        best = std::min(best, elapsed / calls);
    }
    return best;
}
