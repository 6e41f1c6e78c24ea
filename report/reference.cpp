// The report's reference: MPFR's sine and cosine at 128 bits, on the first
// octant, unfolded to the whole turn by the grid's symmetries.
#include "report/reference.h"

#include <mpfr.h>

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
        ref.sine_units[a] = static_cast<int32_t>(std::lround(ref.sine[a] * 16384));
        ref.cosine_units[a] = static_cast<int32_t>(std::lround(ref.cosine[a] * 16384));
    }
    // Rounding to long double costs half a unit in its last place (2^-64 for
    // values below 1); the 128-bit computation adds far less than that.
    ref.bound = std::ldexp(1.0L, -64);
    return ref;
}

// MPFR's sine and cosine of u / 32768 * pi radians (65,536 units to the
// turn) for u from 0 to `last`, rounded to long double, into `sine[u]` and
// `cosine[u]`.
void mpfr_sin_cos_up_to(uint32_t last, std::vector<long double>& sine, std::vector<long double>& cosine)
{
    sine.resize(last + 1);
    cosine.resize(last + 1);
    mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
    mpfr_t pi, angle, s, c;
    mpfr_inits2(precision_bits, pi, angle, s, c, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(pi, MPFR_RNDN);
    for (uint32_t u = 0; u <= last; ++u) {
        mpfr_mul_ui(angle, pi, u, MPFR_RNDN);
        mpfr_div_ui(angle, angle, 32768, MPFR_RNDN);
        mpfr_sin_cos(s, c, angle, MPFR_RNDN);
        sine[u] = mpfr_get_ld(s, MPFR_RNDN);
        cosine[u] = mpfr_get_ld(c, MPFR_RNDN);
    }
    mpfr_clears(pi, angle, s, c, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();
}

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
        mpfr_sin_cos_up_to(octant, sine, cosine);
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
    return reference_from([](Reference& ref) { mpfr_sin_cos_up_to(angle_count - 1, ref.sine, ref.cosine); });
}
