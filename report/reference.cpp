#include "report/reference.h"

#include <mpfr.h>

#include <cmath>

Reference compute_reference()
{
    Reference ref;
    ref.precision_bits = 128;
    ref.sine.resize(angle_count);
    ref.cosine.resize(angle_count);

    mpfr_t pi, angle, s, c;
    mpfr_inits2(ref.precision_bits, pi, angle, s, c, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(pi, MPFR_RNDN);
    for (uint32_t u = 0; u < angle_count; ++u) {
        // u / 32768 * pi radians: 65,536 units to the turn.
        mpfr_mul_ui(angle, pi, u, MPFR_RNDN);
        mpfr_div_ui(angle, angle, 32768, MPFR_RNDN);
        mpfr_sin_cos(s, c, angle, MPFR_RNDN);
        ref.sine[u] = mpfr_get_ld(s, MPFR_RNDN);
        ref.cosine[u] = mpfr_get_ld(c, MPFR_RNDN);
    }
    mpfr_clears(pi, angle, s, c, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();

    // Rounding to long double costs half a unit in its last place (2^-64 for
    // values below 1); the 128-bit computation adds far less than that.
    ref.bound = std::ldexp(1.0L, -64);
    return ref;
}
