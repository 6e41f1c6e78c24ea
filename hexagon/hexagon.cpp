// The hexagon routines (hexagon.h): the fixed-point turns in plain C++ and,
// on x86-64, in an SSE2 register (the AVX-512 form is hexagon_avx512.cpp),
// all after one call of the engine, and the floating-point turns on the math
// library.
#include "hexagon/hexagon.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "cordic/cordic.h"
#include "hexagon/turns.h"

Point16 hexagon_vertices[7];

namespace {

volatile double sixty_degrees_radians = 1.047197551;

// A real becomes a 16-bit coordinate by adding 0.5 and truncating toward
// zero.  The turned points of any int16 arguments lie well inside 32 bits, so
// the conversion to int32_t is defined; the cast to int16_t keeps the low 16
// bits.
int16_t round_to_16(double v)
{
    return static_cast<int16_t>(static_cast<int32_t>(v + 0.5));
}

}  // namespace

// The forms turn the offsets from the centre.  Reduced to 16 bits,
// (x + centre_x) - centre_x is x again, so the offset of each new vertex is
// its turned value taken to 16 bits, and the centre is added only to store
// it: the same vertices as turning the stored points, with two fewer
// operations in the chain from one vertex to the next.  All take the sine
// and cosine of 60 degrees from the engine's call in hexagon_start.

// Plain C++: each turn in 32-bit products of the 16-bit offsets, rounded by
// adding half of `one` and shifted by 14, then taken to 16 bits, the next
// offset.  |dx|, |dy| <= 32768 and |s|, |c| <= 16388, so each sum stays
// below 2^31 in magnitude.  (Scaling the products by four, so that one shift
// by 16 also sign-extends, is one operation shorter a vertex but measured
// 3 % slower: docs/performance.md.)
void hexagon_cordic_portable(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y)
{
    int16_t s;
    int16_t c;
    hexagon_start(start_x, start_y, s, c);
    const int32_t round_half = cordic_tables.round_half;
    int32_t dx = static_cast<int16_t>(start_x - centre_x);
    int32_t dy = static_cast<int16_t>(start_y - centre_y);
    for (int k = 1; k <= 5; ++k) {
        const int32_t turned_x = static_cast<int16_t>((dx * c - dy * s + round_half) >> 14);
        const int32_t turned_y = static_cast<int16_t>((dx * s + dy * c + round_half) >> 14);
        dx = turned_x;
        dy = turned_y;
        hexagon_vertices[k] = {static_cast<int16_t>(dx + centre_x), static_cast<int16_t>(dy + centre_y)};
    }
}

#if defined(__x86_64__)

// The offset (dx, dy) in pairs of 16-bit lanes of an SSE register, twice
// over: one multiply-add instruction forms dx * c - dy * s and
// dx * s + dy * c in 32-bit lanes (the products of 16-bit lanes, summed in
// pairs; the sums stay below 2^31 in magnitude, as |dx|, |dy| <= 32768 and
// |s|, |c| <= 16388), the rounding addend and an arithmetic shift by 14
// follow, and picking the low 16 bits of each sum reduces it to 16 bits and
// lays it out for the next turn: four operations from vertex to vertex, and
// each vertex stored with one 32-bit write.
void hexagon_cordic_sse2(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y)
{
    static_assert(sizeof(Point16) == 4, "a vertex is stored as one 32-bit lane");
    int16_t s;
    int16_t c;
    hexagon_start(start_x, start_y, s, c);
    const auto x_row = static_cast<uint32_t>(hexagon_lane_pair(c, static_cast<int16_t>(-s)));
    const auto y_row = static_cast<uint32_t>(hexagon_lane_pair(s, c));
    const __m128i turn = _mm_set1_epi64x(static_cast<int64_t>(static_cast<uint64_t>(y_row) << 32 | x_row));
    const __m128i round_half = _mm_set1_epi32(cordic_tables.round_half);
    const __m128i centre = _mm_set1_epi32(static_cast<int>(hexagon_lane_pair(centre_x, centre_y)));
    __m128i offset = _mm_set1_epi32(static_cast<int>(
        hexagon_lane_pair(static_cast<int16_t>(start_x - centre_x), static_cast<int16_t>(start_y - centre_y))));
    for (int k = 1; k <= 5; ++k) {
        const __m128i turned = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(offset, turn), round_half), 14);
        offset = _mm_shufflelo_epi16(turned, _MM_SHUFFLE(2, 0, 2, 0));
        const int32_t vertex = _mm_cvtsi128_si32(_mm_add_epi16(offset, centre));
        std::memcpy(&hexagon_vertices[k], &vertex, sizeof vertex);
    }
}

namespace {

// The form in use: the SSE2 one until the initialiser below, run once before
// main, has asked the processor (which does not change under the program),
// so that a call from another file's initialiser still gets its vertices.
// Through a pointer, hexagon_cordic is one jump to the form, with no frame
// of its own.
HexagonRoutine chosen_form = hexagon_cordic_sse2;
[[maybe_unused]] const bool form_chosen = [] {
    if (hexagon_has_avx512_turn()) chosen_form = hexagon_cordic_avx512;
    return true;
}();

}  // namespace

void hexagon_cordic(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y)
{
    chosen_form(centre_x, centre_y, start_x, start_y);
}

#else

void hexagon_cordic(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y)
{
    hexagon_cordic_portable(centre_x, centre_y, start_x, start_y);
}

#endif

void hexagon_float(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y)
{
    const double s = std::sin(sixty_degrees_radians);
    const double c = std::sqrt(1 - s * s);

    hexagon_vertices[0] = {start_x, start_y};
    hexagon_vertices[6] = {start_x, start_y};
    double x = start_x;
    double y = start_y;
    for (int k = 1; k <= 5; ++k) {
        const double dx = x - centre_x;
        const double dy = y - centre_y;
        x = dx * c - dy * s + centre_x;
        y = dx * s + dy * c + centre_y;
        hexagon_vertices[k] = {round_to_16(x), round_to_16(y)};
    }
}
