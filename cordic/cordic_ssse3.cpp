// The engine's SSSE3 forms: one angle in one SSE register, and many angles,
// eight at a time, one per 16-bit lane (see lanes.h).  Compiled for SSSE3
// here and run only where cordic_init found it.
#include "form_table.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

#include "lanes.h"

namespace {

// The shift that leaves only an angle's top bit.
constexpr int angle_sign_shift = CORDIC_ANGLE_BITS - 1;

struct Ssse3Lanes {
    using V = __m128i;
    static constexpr size_t width = 8;

    static V load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static V load_table(const int16_t* p) { return _mm_load_si128(reinterpret_cast<const V*>(p)); }
    static void store(int16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V broadcast(int16_t v) { return _mm_set1_epi16(v); }
    static V add(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static V bit_or(V a, V b) { return _mm_or_si128(a, b); }
    static V abs(V a) { return _mm_abs_epi16(a); }
    static V sign(V a, V s) { return _mm_sign_epi16(a, s); }
    template <int N>
    static V shift_left(V a)
    {
        return _mm_slli_epi16(a, N);
    }
    template <int N>
    static V shift_right(V a)
    {
        return _mm_srai_epi16(a, N);
    }
};

// One angle in two registers: p = (x, y) in lanes 0 and 1, and q = (Z, -Z),
// the direction of the step for x in lane 0 and for y in lane 1 (y turns the
// other way).  A step swaps the lanes of p, shifts, signs by q and adds: four
// operations from one p to the next, and two for q:
//   p' = p + sign(swap(p) >> i, q),   q' = q - sign(2 arc_tan[i], q).
// The other lanes carry values that are never read.  Calls on independent
// angles overlap only as far as the processor's vector side has room for
// their operations, so the form keeps there only the steps: the fold and the
// unfold run in integer registers (one movd each way), and the swap is a
// pshuflw, which writes a new register without a copy first.
template <int I>
inline void turn_one(__m128i& p, __m128i& q)
{
    if constexpr (I < cordic_steps) {
        const __m128i turned = _mm_sign_epi16(_mm_srai_epi16(_mm_shufflelo_epi16(p, 0xB1), I), q);
        if constexpr (I + 1 < cordic_steps)
            q = _mm_sub_epi16(q, _mm_sign_epi16(Ssse3Lanes::load_table(cordic_lane_tables.twice_arc_tan[I]), q));
        p = _mm_add_epi16(p, turned);
        turn_one<I + 1>(p, q);
    }
}

}  // namespace

void cordic_sin_cos_ssse3(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    // The fold in integer registers, off the vector chain: 2r = |angle << 1|
    // read as a signed 16-bit number, Z = 1 - 2r (see lanes.h), and q =
    // (Z, -Z) in one movd.
    const int32_t twice_r = std::abs(static_cast<int32_t>(static_cast<int16_t>(angle << 1)));
    const int32_t z = 1 - twice_r;
    const uint32_t pair = static_cast<uint16_t>(z) | static_cast<uint32_t>(static_cast<uint16_t>(-z)) << 16;
    __m128i q = _mm_cvtsi32_si128(static_cast<int>(pair));
    // Step 0 from (gain, 0): the swapped and shifted p is (0, gain).
    __m128i p = _mm_add_epi16(Ssse3Lanes::load_table(cordic_lane_tables.gain_then_zero),
                              _mm_sign_epi16(Ssse3Lanes::load_table(cordic_lane_tables.zero_then_gain), q));
    q = _mm_sub_epi16(q, _mm_sign_epi16(Ssse3Lanes::load_table(cordic_lane_tables.twice_arc_tan[0]), q));
    turn_one<1>(p, q);
    // The unfold in integer registers too: one movd back, then the cosine
    // negated where bit 15 of angle + 16384 is set, the sine where bit 15 of
    // the angle is.
    const auto both = static_cast<uint32_t>(_mm_cvtsi128_si32(p));
    const int32_t x = static_cast<int16_t>(both & 0xFFFF);
    const int32_t y = static_cast<int16_t>(both >> 16);
    const int32_t negate_cosine = -static_cast<int32_t>(((angle + unsigned{CORDIC_ONE}) >> angle_sign_shift) & 1);
    const int32_t negate_sine = -(angle >> angle_sign_shift);
    *cosine = static_cast<int16_t>((x ^ negate_cosine) - negate_cosine);
    *sine = static_cast<int16_t>((y ^ negate_sine) - negate_sine);
}

void cordic_sin_cos_many_ssse3(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    sin_cos_many_lanes<Ssse3Lanes>(angles, sines, cosines, count);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // __x86_64__
