// The engine's AVX2 form: sixteen angles at a time, one per 16-bit lane of
// an AVX register, four registers interleaved (see lanes.h).  Compiled for
// AVX2 here and run only where cordic_init found it.
#include "form_table.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "lanes.h"

namespace {

struct Avx2Lanes {
    using V = __m256i;
    static constexpr size_t width = 16;

    static V load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static V load_table(const int16_t* p) { return _mm256_load_si256(reinterpret_cast<const V*>(p)); }
    static void store(int16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V broadcast(int16_t v) { return _mm256_set1_epi16(v); }
    static V add(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V bit_or(V a, V b) { return _mm256_or_si256(a, b); }
    static V abs(V a) { return _mm256_abs_epi16(a); }
    static V sign(V a, V s) { return _mm256_sign_epi16(a, s); }
    template <int N>
    static V shift_left(V a)
    {
        return _mm256_slli_epi16(a, N);
    }
    template <int N>
    static V shift_right(V a)
    {
        return _mm256_srai_epi16(a, N);
    }
};

}  // namespace

void cordic_sin_cos_many_avx2(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    sin_cos_many_lanes<Avx2Lanes>(angles, sines, cosines, count);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // __x86_64__
