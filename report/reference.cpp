// The report's reference: MPFR's sine and cosine at 128 bits, on the first
// octant, unfolded to the whole turn by the grid's symmetries.
#include "report/reference.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// GMP's allocation, which MPFR uses, ends the process with abort() when it
// fails; these throw std::bad_alloc instead, so that the report ends with
// its reason like any other allocation that fails.  (The C libraries are
// built with unwind tables, as the x86-64 and AArch64 ABIs have them.)
void* gmp_allocate(size_t size)
{
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}
void* gmp_reallocate(void* old, size_t, size_t size)
{
    if (void* p = std::realloc(old, size)) return p;
    throw std::bad_alloc();
}
void gmp_free(void* p, size_t)
{
    std::free(p);
}

constexpr int precision_bits = 128;
constexpr uint32_t quarter = angle_count / 4;
constexpr uint32_t octant = angle_count / 8;

// v = high + low exactly: high is v's leading 37 bits (the 64 bits of a
// long double less 27, split off by Veltkamp's method: multiplying by
// 2^27 + 1 and subtracting leaves the top bits), low the remaining ones.
void split(long double v, double& high, double& low)
{
    const long double scaled = 134217729.0L * v;  // 2^27 + 1
    const long double top = scaled - (scaled - v);
    high = static_cast<double>(top);
    low = static_cast<double>(v - top);
}

// v rounded to the nearest 1/16384, half away from zero, in units: what
// lround(v * 16384) gives, without a call for each value (|v| * 16384 is
// exact and at most 16384).
int32_t nearest_units(long double v)
{
    return static_cast<int32_t>(reference_nearest(v * report_units_per_value));
}

// A reference with the long double values sized and filled in by the
// caller's `fill(ref)`, completed with the forms the analysis reads.
template <typename Fill>
Reference reference_from(Fill fill)
{
    Reference ref;
    ref.precision_bits = precision_bits;
    ref.sine.resize(angle_count);
    ref.cosine.resize(angle_count);
    fill(ref);
    ref.sine_high.resize(angle_count);
    ref.sine_low.resize(angle_count);
    ref.cosine_high.resize(angle_count);
    ref.cosine_low.resize(angle_count);
    ref.sine_units.resize(angle_count);
    ref.cosine_units.resize(angle_count);
    for (uint32_t a = 0; a < angle_count; ++a) {
        split(ref.sine[a], ref.sine_high[a], ref.sine_low[a]);
        split(ref.cosine[a], ref.cosine_high[a], ref.cosine_low[a]);
        ref.sine_units[a] = nearest_units(ref.sine[a]);
        ref.cosine_units[a] = nearest_units(ref.cosine[a]);
    }
    // Rounding to long double costs half a unit in its last place (2^-64 for
    // values below 1); the 128-bit computation adds far less than that.
    ref.bound = std::ldexp(1.0L, -64);
    return ref;
}

// MPFR's sine and cosine of u / 2^(angle_bits - 1) * pi radians
// (2^angle_bits units to the turn) at 128 bits, rounded to long double, for
// each u of `angles`, into `sine[u]` and `cosine[u]`.
void mpfr_sin_cos_at(int angle_bits, const std::vector<uint64_t>& angles, std::vector<long double>& sine,
                     std::vector<long double>& cosine)
{
    reference_mpfr_throws();
    mpfr_t half_turn, angle, s, c;
    mpfr_inits2(precision_bits, half_turn, angle, s, c, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(half_turn, MPFR_RNDN);
    for (const uint64_t u : angles) {
        mpfr_mul_ui(angle, half_turn, static_cast<unsigned long>(u), MPFR_RNDN);
        mpfr_div_2ui(angle, angle, static_cast<unsigned long>(angle_bits - 1), MPFR_RNDN);
        mpfr_sin_cos(s, c, angle, MPFR_RNDN);
        sine[u] = mpfr_get_ld(s, MPFR_RNDN);
        cosine[u] = mpfr_get_ld(c, MPFR_RNDN);
    }
    mpfr_clears(half_turn, angle, s, c, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();
}

// A value as the unevaluated sum high + low of two doubles (|low| at most
// half a unit in high's last place): 106 bits.
struct Pair {
    double high;
    double low;
};

// a + b exactly, as a pair (Knuth's two-sum).
Pair two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly where |a| >= |b| or a is 0.
Pair quick_two_sum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// x * y within 7 * 2^-106 of |x * y| (the product of the highs exact by
// the fused multiply-add, the cross terms added once).
Pair times(Pair x, Pair y)
{
    const double p = x.high * y.high;
    const double e = std::fma(x.high, y.high, -p);
    return quick_two_sum(p, e + (x.high * y.low + x.low * y.high));
}

// x + y within 3 * 2^-106 of |x + y|, whatever the signs.
Pair plus(Pair x, Pair y)
{
    const Pair s = two_sum(x.high, y.high);
    const Pair t = two_sum(x.low, y.low);
    const Pair u = quick_two_sum(s.high, s.low + t.high);
    return quick_two_sum(u.high, u.low + t.low);
}

}  // namespace

// Every value of a sine or cosine in the first octant lies in [0, 1].  Each
// grid entry (MPFR at 128 bits from an angle rounded to 128 bits: within
// 2^-126 of the true value; then split into two doubles, the low one
// rounded by 2^-107 at most) is within 2^-106 + 2^-126 of its true value; a
// product of two entries is then within 2 * (2^-106 + 2^-126) + 7 * 2^-106
// of the true product, the sum of two within 2 * 9.1 * 2^-106 + 3 * 2^-106:
// under 22 * 2^-106 < 2^-101 in all.  MPFR's own value for the angle is
// within 2^-126 of the true one too.  The bound
// taken, 2^-98, covers both with room to spare, and the rounding of the
// bound's two ends below adds under 2^-116.
const long double reference_pair_bound = 0x1p-98L;

bool reference_rounded(double high, double low, long double& value)
{
    // Each end of [x - bound, x + bound] rounded once to long double; if
    // both give the same value, so does every point between them, the true
    // value and MPFR's among them.  Otherwise a rounding boundary (a tie)
    // lies within reach and the pair cannot decide.
    const long double below = static_cast<long double>(high) + (static_cast<long double>(low) - reference_pair_bound);
    const long double above = static_cast<long double>(high) + (static_cast<long double>(low) + reference_pair_bound);
    if (below != above) return false;
    value = below;
    return true;
}

void reference_octant(int angle_bits, uint64_t count, std::vector<long double>& sine, std::vector<long double>& cosine)
{
    sine.assign(count, 0.0L);
    cosine.assign(count, 0.0L);
    // u = h * 2^k + l: MPFR on the coarse angles h * 2^k and the fine ones
    // l (about 2 * sqrt(count) calls), then sin(a + b) = sin a cos b + cos a
    // sin b and cos(a + b) = cos a cos b - sin a sin b in pairs of doubles.
    const int fine_bits = (angle_bits - 3) / 2 > 0 ? (angle_bits - 3) / 2 : 0;
    const uint64_t fine = uint64_t{1} << fine_bits;
    const uint64_t coarse = (count - 1) / fine + 1;
    std::vector<uint64_t> grid;
    for (uint64_t l = 0; l < std::min(fine, count); ++l) grid.push_back(l);
    for (uint64_t h = 1; h < coarse; ++h) grid.push_back(h * fine);
    // MPFR at 128 bits on each grid angle, each value split into the pair
    // nearest to it (high rounded to double, low the rest rounded).
    std::vector<Pair> grid_sine(count), grid_cosine(count);
    {
        reference_mpfr_throws();
        mpfr_t half_turn, angle, s, c, rest;
        mpfr_inits2(precision_bits, half_turn, angle, s, c, rest, static_cast<mpfr_ptr>(nullptr));
        mpfr_const_pi(half_turn, MPFR_RNDN);
        const auto pair = [&](mpfr_t v) {
            const double high = mpfr_get_d(v, MPFR_RNDN);
            mpfr_sub_d(rest, v, high, MPFR_RNDN);
            return Pair{high, mpfr_get_d(rest, MPFR_RNDN)};
        };
        for (const uint64_t u : grid) {
            mpfr_mul_ui(angle, half_turn, static_cast<unsigned long>(u), MPFR_RNDN);
            mpfr_div_2ui(angle, angle, static_cast<unsigned long>(angle_bits - 1), MPFR_RNDN);
            mpfr_sin_cos(s, c, angle, MPFR_RNDN);
            grid_sine[u] = pair(s);
            grid_cosine[u] = pair(c);
        }
        mpfr_clears(half_turn, angle, s, c, rest, static_cast<mpfr_ptr>(nullptr));
        mpfr_free_cache();
    }
    std::vector<uint64_t> undecided;
    for (uint64_t u = 0; u < count; ++u) {
        const uint64_t h = u - (u & (fine - 1)), l = u & (fine - 1);
        const Pair sa = grid_sine[h], ca = grid_cosine[h], sb = grid_sine[l], cb = grid_cosine[l];
        const Pair s = plus(times(sa, cb), times(ca, sb));
        const Pair c = plus(times(ca, cb), times({-sa.high, -sa.low}, sb));
        if (!reference_rounded(s.high, s.low, sine[u]) || !reference_rounded(c.high, c.low, cosine[u]))
            undecided.push_back(u);
    }
    mpfr_sin_cos_at(angle_bits, undecided, sine, cosine);
}

namespace {

// -v, with the negation of a zero a true zero.
long double negated(long double v)
{
    return 0.0L - v;
}

}  // namespace

Reference reference_compute()
{
    return reference_from([](Reference& ref) {
        std::vector<long double> sine;
        std::vector<long double> cosine;
        reference_octant(16, octant + 1, sine, cosine);
        for (uint32_t a = 0; a < angle_count; ++a) {
            // a = quadrant * 90° + r with r below 90°; above 45°, r is 90°
            // minus an angle of the first octant, whose sine and cosine
            // swap.
            const uint32_t r = a % quarter;
            const bool swapped = r > octant;
            const uint32_t base = swapped ? quarter - r : r;
            const long double s = swapped ? cosine[base] : sine[base];
            const long double c = swapped ? sine[base] : cosine[base];
            const uint32_t quadrant = a / quarter;
            ref.sine[a] = quadrant == 0 ? s : quadrant == 1 ? c : quadrant == 2 ? negated(s) : negated(c);
            ref.cosine[a] = quadrant == 0 ? c : quadrant == 1 ? negated(s) : quadrant == 2 ? negated(c) : s;
        }
    });
}

Reference reference_compute_on_every_angle()
{
    return reference_from([](Reference& ref) {
        std::vector<uint64_t> every(angle_count);
        for (uint32_t a = 0; a < angle_count; ++a) every[a] = a;
        mpfr_sin_cos_at(16, every, ref.sine, ref.cosine);
    });
}

void reference_mpfr_throws()
{
    mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
}
