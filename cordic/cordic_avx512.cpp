// The engine's AVX-512 forms: one angle, its first five steps in integer
// registers and every later step's swap and shift one VBMI byte-select
// (vpmultishiftqb), and many angles, thirty-two per
// 16-bit lane of a ZMM register, eight registers interleaved, with the
// directions in mask registers (see lanes.h).  Compiled for AVX-512 here and
// run only where cordic_has_avx512() found the processor and the system
// ready for it.
#include "form_table.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// XCR0 (the state the system saves on a switch), read with xgetbv; only
// called once CPUID says the system has enabled xgetbv (OSXSAVE).
uint64_t saved_state()
{
    uint32_t low;
    uint32_t high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return static_cast<uint64_t>(high) << 32 | low;
}

}  // namespace

bool cordic_has_avx512()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_OSXSAVE) == 0) return false;
    // SSE, AVX, the mask registers, the upper halves of ZMM0-15 and ZMM16-31:
    // without all five saved, a task switch would lose the registers.
    constexpr uint64_t zmm_state = 0xE6;
    if ((saved_state() & zmm_state) != zmm_state) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const bool foundation = (ebx & bit_AVX512F) != 0;
    const bool words = (ebx & bit_AVX512BW) != 0;
    const bool short_vectors = (ebx & bit_AVX512VL) != 0;
    const bool byte_select = (ecx & bit_AVX512VBMI) != 0;
    return foundation && words && short_vectors && byte_select;
}

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512vbmi")
// GCC 12's AVX-512 intrinsics fill their unused merge source with a value
// initialised from itself, which its own warning then reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "lanes.h"

namespace {

// AVX-512 has no sign instruction: for the first step and the unfold, the
// lanes where the sign source is negative are negated under a mask taken from
// its sign bits.  The sign sources of lanes.h are never zero, so this is
// psignw's result there.
struct Avx512Lanes {
    using V = __m512i;
    static constexpr size_t width = 32;

    static V load(const uint16_t* p) { return _mm512_loadu_si512(p); }
    // The lane tables hold sixteen equal lanes; both halves get them.
    static V load_table(const int16_t* p)
    {
        return _mm512_broadcast_i64x4(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)));
    }
    static void store(int16_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V broadcast(int16_t v) { return _mm512_set1_epi16(v); }
    static V add(V a, V b) { return _mm512_add_epi16(a, b); }
    static V sub(V a, V b) { return _mm512_sub_epi16(a, b); }
    static V bit_or(V a, V b) { return _mm512_or_si512(a, b); }
    static V abs(V a) { return _mm512_abs_epi16(a); }
    static V sign(V a, V s) { return _mm512_mask_sub_epi16(a, _mm512_movepi16_mask(s), _mm512_setzero_si512(), a); }
    template <int N>
    static V shift_left(V a)
    {
        return _mm512_slli_epi16(a, N);
    }
    template <int N>
    static V shift_right(V a)
    {
        return _mm512_srai_epi16(a, N);
    }
    // The whole step with the direction as a mask (set where Z < 0): each
    // update is the sum, then the difference written over it in the masked
    // lanes, which needs no copy of the sum and no negated operand.
    template <int I>
    static void turn(V& x, V& y, V& z, V twice_arc_tan)
    {
        const __mmask32 k = _mm512_movepi16_mask(z);
        const V xs = _mm512_srai_epi16(x, I);
        const V ys = _mm512_srai_epi16(y, I);
        x = _mm512_mask_sub_epi16(_mm512_add_epi16(x, ys), k, x, ys);
        y = _mm512_mask_add_epi16(_mm512_sub_epi16(y, xs), k, y, xs);
        if constexpr (I + 1 < cordic_steps)
            z = _mm512_mask_add_epi16(_mm512_sub_epi16(z, twice_arc_tan), k, z, twice_arc_tan);
    }
};

// One angle.  The first five steps run in integer registers, on z alone:
// from x = gain, y = 0, the x and y they lead to depend only on their five
// directions, so they are one of 32 points, computed here when the library
// is compiled (first_points) and read with one load.  The point is found by
// how far z moved in those steps, a sum of +-arc_tan[i] for i < 5 that is
// different for each of the 32 ways and whose bits 8 to 14 already tell
// them apart (checked below, when compiling).  That leaves nine steps on the
// vector side and five steps of three integer operations in their place:
// calls on independent angles overlap only as far as the processor's window
// holds their operations, so both the chain and the count go down.
//
// The nine steps: p holds x and y as 32-bit lanes of its low 64 bits, q
// holds Z and -Z (Z = 2z + 1, see lanes.h) in the upper 16-bit halves of the
// same two lanes, so that a 32-bit lane of q has Z's sign and is never zero.
// Step i is
//   p' = p + sign32(select_i(p), q),   q' = q - sign16(2 arc_tan[i], q),
// where select_i is one vpmultishiftqb that puts y >> i in the x lane and
// x >> i in the y lane: bytes 0 and 1 of the x lane are the 8 bits at bits
// 32 + i and 40 + i of p (bits i to 15 + i of y, which stay inside y's 32-bit
// lane for i <= 16), and bytes 2 and 3 are y's top byte, all sign bits since
// |y| < 2^15; the y lane likewise from x.  That is three operations from one
// p to the next, against four with a shuffle and a shift.  The junk in the
// low halves of q's lanes never reaches a result.
constexpr int integer_steps = 5;

constexpr int16_t arc_tan[cordic_steps] = CORDIC_ARC_TAN_TABLE;

// Where the point of the first steps is kept: bits 8 to 14 of z's movement.
constexpr int32_t point_slot(int32_t moved)
{
    return (moved >> 8) & 127;
}

// The steps of the plain form (cordic.c) on x and y for the directions in
// `turned_back` (bit i set where step i turned back, z < 0), and how far
// they move z.
struct FirstSteps {
    int32_t x;
    int32_t y;
    int32_t moved;
};

constexpr FirstSteps first_steps(unsigned turned_back)
{
    FirstSteps s{CORDIC_GAIN, 0, 0};
    for (int i = 0; i < integer_steps; ++i) {
        const int32_t m = (turned_back >> i & 1) != 0 ? -1 : 0;
        const int32_t next_x = (s.x - m) + ((s.y ^ m) >> i);
        s.y = (s.y + m) - ((s.x ^ m) >> i);
        s.x = next_x;
        s.moved += m != 0 ? arc_tan[i] : -arc_tan[i];
    }
    return s;
}

constexpr bool slots_differ()
{
    bool taken[128] = {};
    for (unsigned d = 0; d < 1u << integer_steps; ++d) {
        const int32_t slot = point_slot(first_steps(d).moved);
        if (taken[slot]) return false;
        taken[slot] = true;
    }
    return true;
}
static_assert(slots_differ(), "the first steps' points must each have their own slot");

// x in the low 32 bits, y in the high, as p wants them.
struct alignas(64) FirstPoints {
    uint64_t xy[128];
};

constexpr FirstPoints first_points()
{
    FirstPoints t{};
    for (unsigned d = 0; d < 1u << integer_steps; ++d) {
        const FirstSteps s = first_steps(d);
        t.xy[point_slot(s.moved)] = static_cast<uint32_t>(s.x) | static_cast<uint64_t>(static_cast<uint32_t>(s.y))
                                                                     << 32;
    }
    return t;
}

constexpr FirstPoints points = first_points();

constexpr uint8_t select_byte(int dest, int i)
{
    // dest 0..3: the x lane, from y (bits 32..63); 4..7: the y lane, from x.
    const int base = dest < 4 ? 32 : 0;
    const int byte = dest % 4;
    return static_cast<uint8_t>(byte < 2 ? base + i + 8 * byte : base + 24);
}

struct alignas(16) SelectControls {
    uint8_t step[cordic_steps][16];
};

constexpr SelectControls select_controls()
{
    SelectControls c{};
    for (int i = 0; i < cordic_steps; ++i)
        for (int b = 0; b < 16; ++b) c.step[i][b] = select_byte(b % 8, i);
    return c;
}

constexpr SelectControls controls = select_controls();

template <int I>
inline void turn_one(__m128i& p, __m128i& q)
{
    if constexpr (I < cordic_steps) {
        const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(controls.step[I]));
        const __m128i turned = _mm_sign_epi32(_mm_multishift_epi64_epi8(control, p), q);
        if constexpr (I + 1 < cordic_steps) {
            const __m128i twice_arc_tan =
                _mm_load_si128(reinterpret_cast<const __m128i*>(cordic_lane_tables.twice_arc_tan[I]));
            q = _mm_sub_epi16(q, _mm_sign_epi16(twice_arc_tan, q));
        }
        p = _mm_add_epi32(p, turned);
        turn_one<I + 1>(p, q);
    }
}

// The first steps on z alone, as the plain form takes them.
template <int I>
inline void turn_z(int32_t& z)
{
    if constexpr (I < integer_steps) {
        const int32_t m = z >> 15;
        z = z - arc_tan[I] + (m & (2 * arc_tan[I]));
        turn_z<I + 1>(z);
    }
}

}  // namespace

void cordic_sin_cos_avx512(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    // The fold: z = -r, where |angle << 1| is 2r (see lanes.h).
    const int32_t folded_z = -(std::abs(static_cast<int32_t>(static_cast<int16_t>(angle << 1))) >> 1);
    int32_t z = folded_z;
    turn_z<0>(z);
    // The compiler would read the points' values and build the one it needs
    // in integer registers; through the opaque pointer it loads it.
    const FirstPoints* first = &points;
    __asm__("" : "+r"(first));
    __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&first->xy[point_slot(z - folded_z)]));
    const int32_t z_odd = 2 * z + 1;
    const uint64_t directions = static_cast<uint64_t>(static_cast<uint16_t>(z_odd)) << 16 |
                                static_cast<uint64_t>(static_cast<uint16_t>(-z_odd)) << 48;
    __m128i q = _mm_cvtsi64_si128(static_cast<long long>(directions));
    turn_one<integer_steps>(p, q);
    // The unfold in integer registers: the cosine negated where bit 15 of
    // angle + 16384 is set, the sine where bit 15 of the angle is.
    const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(p));
    const int32_t x = static_cast<int16_t>(both & 0xFFFF);
    const int32_t y = static_cast<int16_t>((both >> 32) & 0xFFFF);
    const int32_t negate_cosine = -static_cast<int32_t>(((angle + 16384u) >> 15) & 1);
    const int32_t negate_sine = -(angle >> 15);
    *cosine = static_cast<int16_t>((x ^ negate_cosine) - negate_cosine);
    *sine = static_cast<int16_t>((y ^ negate_sine) - negate_sine);
}

// Eight registers of 32 angles at a time (24 of the 32 ZMM registers for x, y
// and Z): Zen 5 and its like keep four vector operations going each cycle at
// two cycles' latency, which four registers cannot fill.  The rest as the
// narrower forms do it.
void cordic_sin_cos_many_avx512(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    constexpr size_t eight = 8 * Avx512Lanes::width;
    size_t done = 0;
    for (; count - done >= eight; done += eight)
        rotate_lanes<Avx512Lanes, 8>(angles + done, sines + done, cosines + done);
    sin_cos_many_lanes<Avx512Lanes>(angles + done, sines + done, cosines + done, count - done);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#endif  // __x86_64__
