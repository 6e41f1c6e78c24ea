// hexagon_cordic's turns in two AVX-512 instructions a vertex: compiled for
// AVX-512 (VNNI, VBMI, VL) here and run only where hexagon_has_avx512_turn()
// found the processor and the system ready for it.
#include "hexagon/hexagon.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#include "cordic/cordic.h"
#include "hexagon/turns.h"

bool hexagon_has_avx512_turn()
{
    // The compiler's run-time check reads CPUID and, for the AVX-512 sets,
    // whether the system saves the ZMM and mask registers (XCR0).
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vnni") &&
           __builtin_cpu_supports("avx512vbmi");
}

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512vnni,avx512vbmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512vnni,avx512vbmi")
// GCC 12's AVX-512 intrinsics fill their unused merge source with a value
// initialised from itself, which its own warning then reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// As the SSE2 form (hexagon.cpp), with its four operations a vertex in two:
// vpdpwssd adds the rounding addend to the pairs of 16-bit products
// (dx * c - dy * s and dx * s + dy * c, each below 2^31 in magnitude), and
// one vpmultishiftqb takes bits 14 to 29 of each 32-bit sum, which is the
// sum shifted by 14 and reduced to 16 bits, into the (dx, dy) pairs of the
// next turn.
void hexagon_cordic_avx512(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y)
{
    static_assert(sizeof(Point16) == 4, "a vertex is stored as one 32-bit lane");
    int16_t s;
    int16_t c;
    hexagon_start(start_x, start_y, s, c);
    const __m128i turn = _mm_set1_epi64x(static_cast<int64_t>(static_cast<uint64_t>(hexagon_lane_pair(s, c)) << 32 |
                                                              hexagon_lane_pair(c, static_cast<int16_t>(-s))));
    const __m128i round_half = _mm_set1_epi32(cordic_tables.round_half);
    // Bytes 14, 22 (the x sum's bits 14 to 29) and 46, 54 (the y sum's).
    const __m128i take_sums = _mm_set1_epi64x(0x36'2E'16'0E'36'2E'16'0ELL);
    const __m128i centre = _mm_set1_epi32(static_cast<int>(hexagon_lane_pair(centre_x, centre_y)));
    __m128i offset = _mm_set1_epi32(static_cast<int>(
        hexagon_lane_pair(static_cast<int16_t>(start_x - centre_x), static_cast<int16_t>(start_y - centre_y))));
    for (int k = 1; k <= 5; ++k) {
        offset = _mm_multishift_epi64_epi8(take_sums, _mm_dpwssd_epi32(round_half, offset, turn));
        const int32_t vertex = _mm_cvtsi128_si32(_mm_add_epi16(offset, centre));
        std::memcpy(&hexagon_vertices[k], &vertex, sizeof vertex);
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#endif  // __x86_64__
