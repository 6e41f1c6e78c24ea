// The engine's AVX-512 forms: one angle, its first five steps in integer
// registers and every later step's swap and shift one VBMI byte-select
// (vpmultishiftqb), and many angles, thirty-two a ZMM register, one per
// 16-bit lane, eight registers interleaved, with the first steps taken by
// the pattern of their directions and the directions in mask registers.
// Compiled for AVX-512 here and run only where cordic_has_avx512() found the
// processor and the system ready for it.
#include "form_table.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    const bool double_shift = (ecx & bit_AVX512VBMI2) != 0;
    return foundation && words && short_vectors && byte_select && double_shift;
}

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2")
// GCC 12's AVX-512 intrinsics fill their unused merge source with a value
// initialised from itself, which its own warning then reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// The shift that leaves only an angle's top bit.
constexpr int angle_sign_shift = CORDIC_ANGLE_BITS - 1;

// ------------------------------------------------------------ many angles
//
// Thirty-two angles per ZMM register, one per 16-bit lane, in three parts
// that each take few vector operations for their steps and keep the chain
// from one step to the next short (on Zen 5 a mask made from a vector reaches
// a masked operation only some seven cycles later):
//
// 1. Steps 0 to 6 by the pattern of their directions.  After step 0 every
//    angle but those with r = 0 (the folded angle, see lanes.h) stands at
//    x = y = gain with z1 = arc_tan[0] - r, so x, y and z after step 6 depend
//    only on the directions of steps 1 to 6: a pattern p of six bits, one a
//    step, 1 where the step turns the negative way, the latest step in bit 0.
//    The directions themselves come from comparisons: with
//    u = |2 (angle + 16384)| read as a signed 16-bit number (u = 32768 - 2r,
//    and -32768 where r = 0), step i turns the negative way where
//    u < bound[i][p], p being the pattern of steps 1 to i - 1, since
//    z_i = z1 - S(p) < 0 is r > arc_tan[0] - S(p).  Each step is a permute of
//    the bounds by p, a saturating difference, whose sign is the comparison,
//    and one double shift that moves p up a bit and brings that sign in:
//    three operations, against nine for a step of x, y and z.  Three permutes
//    of two registers then give x, y and the doubled angle left.  The angles
//    with r = 0 start from y = -gain instead: u = -32768 lies below every
//    bound, which gives them the pattern of six negative turns, which no
//    other angle can have (steps 1 to 3 negative leave z4 >= 496), so that
//    entry holds their own values.
// 2. Step 7 as the plain steps, on the doubled angle w = 2z, with the
//    direction a mask of w's sign bits; step 8's direction the same.
// 3. Steps 8 to 13's later directions read from tables: after step 7, z lies
//    within -82 to 82, so its low seven bits index the 128 bytes of two
//    registers (vpermi2b), one pair for z >= 0 and one for z < 0 chosen by
//    step 8's mask, that hold the directions of steps 9 to 13; each step's
//    mask is then one test of its bit.
//
// The unfold negates the cosine under the sign bits of angle + 16384 and
// the sine under those of the angle.  Every result is bit-identical to the
// plain steps; the tests check all 65,536 angles and the tails.

constexpr CordicTables published = {
    CORDIC_ONE, CORDIC_ROUND_HALF, CORDIC_HALF_TURN, CORDIC_THREE_QUARTER_TURN, CORDIC_GAIN, CORDIC_ARC_TAN_TABLE,
};

constexpr int patterned_steps = 6;  // steps 1 to 6 by their pattern
constexpr int patterns = 1 << patterned_steps;
constexpr int last_plain_step = 8;  // steps 7 and 8 on w
constexpr int zero_angle_pattern = patterns - 1;

struct alignas(64) BatchTables {
    int16_t bound[patterned_steps][32];  // [i - 1][p]: by p's low i - 1 bits
    int16_t x[patterns];                 // after step 6
    int16_t y[patterns];
    int16_t w[patterns];  // 2 z7 - u
    // By z8 & 127, for z8 >= 0 and for z8 < 0: bit i - 9 set where step i
    // turns the negative way.
    int8_t later_turns[2][128];
};

// One plain step (the if/else form the engine's results are defined by).
struct PlainState {
    int32_t x, y, z;
};
constexpr PlainState plain_step(PlainState s, int i, bool negative)
{
    const int32_t a = published.arc_tan[i];
    if (negative) return {s.x - (s.y >> i), s.y + (s.x >> i), s.z + a};
    return {s.x + (s.y >> i), s.y - (s.x >> i), s.z - a};
}

constexpr int16_t clamped(int32_t v)
{
    return static_cast<int16_t>(v > 32767 ? 32767 : v < -32767 ? -32767 : v);
}

// Whether step j (1 to steps) of a pattern of `steps` steps turns negative.
constexpr bool negative_in(int pattern, int steps, int j)
{
    return (pattern >> (steps - j) & 1) != 0;
}

constexpr BatchTables batch_tables()
{
    BatchTables t{};
    const int32_t first_arc = published.arc_tan[0];
    for (int i = 1; i <= patterned_steps; ++i)
        for (int p = 0; p < 32; ++p) {
            // S(p): the angle turned by steps 1 to i - 1.
            int32_t turned = 0;
            for (int j = 1; j < i; ++j)
                turned += negative_in(p, i - 1, j) ? -published.arc_tan[j] : published.arc_tan[j];
            t.bound[i - 1][p] = clamped(2 * (first_arc + turned));
        }
    for (int p = 0; p < patterns; ++p) {
        const bool zero_angle = p == zero_angle_pattern;
        // r = 0: from y = -gain, z1 = -arc_tan[0]; else z1 as if r were 0,
        // and w adds u.
        PlainState s{published.gain, zero_angle ? -published.gain : published.gain,
                     zero_angle ? -first_arc : first_arc};
        for (int i = 1; i <= patterned_steps; ++i)
            s = plain_step(s, i, zero_angle ? s.z < 0 : negative_in(p, patterned_steps, i));
        t.x[p] = static_cast<int16_t>(s.x);
        t.y[p] = static_cast<int16_t>(s.y);
        // w7 = 2 z7 = u + w[p], with u = 32768 - 2r and u = -32768 for r = 0.
        t.w[p] = static_cast<int16_t>(zero_angle ? 2 * s.z + published.half_turn : 2 * s.z - published.half_turn);
    }
    for (int sign = 0; sign < 2; ++sign)
        for (int index = 0; index < 128; ++index) {
            PlainState s{0, 0, sign == 0 ? index : index - 128};
            s = plain_step(s, last_plain_step, s.z < 0);
            int bits = 0;
            for (int i = last_plain_step + 1; i < cordic_steps; ++i) {
                bits |= (s.z < 0) << (i - last_plain_step - 1);
                s = plain_step(s, i, s.z < 0);
            }
            t.later_turns[sign][index] = static_cast<int8_t>(bits);
        }
    return t;
}

constexpr BatchTables batch = batch_tables();

// What the tables rest on.  z1 lies within -arc_tan[0] to arc_tan[0] for
// every angle (arc_tan[0] - r for r = 1 to 16384, -arc_tan[0] for r = 0), so
// steps 1 to 3 all turning the negative way leave z4 >= 0 and step 4 turns
// the positive way: no angle but r = 0 has six negative turns.  And a step
// that takes |z| <= b towards zero by a leaves |z| <= max(b - a, a), so the
// bound after step 7 keeps z within the later tables' seven bits and sign.
constexpr bool first_three_cannot_all_turn_back()
{
    return published.arc_tan[1] + published.arc_tan[2] + published.arc_tan[3] >= published.arc_tan[0];
}
static_assert(first_three_cannot_all_turn_back());

constexpr int32_t z_bound_after_step_7()
{
    int32_t bound = published.arc_tan[0];
    for (int i = 1; i <= patterned_steps + 1; ++i) {
        const int32_t a = published.arc_tan[i];
        bound = bound - a > a ? bound - a : a;
    }
    return bound;
}
static_assert(z_bound_after_step_7() <= 127);

inline __m512i table_register(const void* p)
{
    return _mm512_load_si512(p);
}

// One step of x and y with the direction as a mask (set where the turn is
// negative): each update is the sum, then the difference written over it in
// the masked lanes, which needs no copy of the sum and no negated operand.
template <int I>
inline void turn_x_y(__m512i& x, __m512i& y, __mmask32 negative)
{
    const __m512i xs = _mm512_srai_epi16(x, I);
    const __m512i ys = _mm512_srai_epi16(y, I);
    x = _mm512_mask_sub_epi16(_mm512_add_epi16(x, ys), negative, x, ys);
    y = _mm512_mask_add_epi16(_mm512_sub_epi16(y, xs), negative, y, xs);
}

// Part 1, step I (2 to 6) for every register: p moves up a bit and takes
// the sign of u - bound (saturated, so the sign is the comparison's).
template <size_t Group, int I>
inline void pattern_steps(const __m512i (&u)[Group], __m512i (&p)[Group])
{
    if constexpr (I <= patterned_steps) {
        const __m512i bounds = table_register(batch.bound[I - 1]);
        for (size_t k = 0; k < Group; ++k)
            p[k] = _mm512_shldi_epi16(p[k], _mm512_subs_epi16(u[k], _mm512_permutexvar_epi16(p[k], bounds)), 1);
        pattern_steps<Group, I + 1>(u, p);
    }
}

// Part 3, steps 9 to 13, each direction one bit of `turns`.
template <size_t Group, int I>
inline void tabled_steps(__m512i (&x)[Group], __m512i (&y)[Group], const __m512i (&turns)[Group])
{
    if constexpr (I < cordic_steps) {
        const __m512i bit = _mm512_set1_epi16(static_cast<int16_t>(1 << (I - last_plain_step - 1)));
        for (size_t k = 0; k < Group; ++k) turn_x_y<I>(x[k], y[k], _mm512_test_epi16_mask(turns[k], bit));
        tabled_steps<Group, I + 1>(x, y, turns);
    }
}

// Group * 32 angles from `angles` to `sines` and `cosines`.
template <size_t Group>
inline void rotate_batch(const uint16_t* angles, int16_t* sines, int16_t* cosines)
{
    constexpr size_t width = 32;
    const __m512i quarter_turn = _mm512_set1_epi16(static_cast<int16_t>(published.one));
    __m512i x[Group];
    __m512i y[Group];
    __m512i w[Group];  // u, then w = 2z, then the later turns
    __m512i p[Group];
    {
        const __m512i first_bound = table_register(batch.bound[0]);
        for (size_t k = 0; k < Group; ++k) {
            const __m512i turned = _mm512_add_epi16(_mm512_loadu_si512(angles + k * width), quarter_turn);
            w[k] = _mm512_abs_epi16(_mm512_add_epi16(turned, turned));
            p[k] = _mm512_srli_epi16(_mm512_subs_epi16(w[k], first_bound), 15);
        }
    }
    pattern_steps<Group, 2>(w, p);
    {
        const __m512i x_low = table_register(batch.x), x_high = table_register(batch.x + 32);
        const __m512i y_low = table_register(batch.y), y_high = table_register(batch.y + 32);
        const __m512i w_low = table_register(batch.w), w_high = table_register(batch.w + 32);
        for (size_t k = 0; k < Group; ++k) {
            x[k] = _mm512_permutex2var_epi16(x_low, p[k], x_high);
            y[k] = _mm512_permutex2var_epi16(y_low, p[k], y_high);
            w[k] = _mm512_add_epi16(w[k], _mm512_permutex2var_epi16(w_low, p[k], w_high));
        }
    }
    {
        // Step 7, then step 8's direction and the later ones by z8.
        constexpr int i = patterned_steps + 1;
        const __m512i twice_arc_tan = _mm512_set1_epi16(static_cast<int16_t>(2 * published.arc_tan[i]));
        for (size_t k = 0; k < Group; ++k) {
            const __mmask32 negative = _mm512_movepi16_mask(w[k]);
            turn_x_y<i>(x[k], y[k], negative);
            w[k] = _mm512_mask_add_epi16(_mm512_sub_epi16(w[k], twice_arc_tan), negative, w[k], twice_arc_tan);
        }
        const __m512i up_low = table_register(batch.later_turns[0]);
        const __m512i up_high = table_register(batch.later_turns[0] + 64);
        const __m512i down_low = table_register(batch.later_turns[1]);
        const __m512i down_high = table_register(batch.later_turns[1] + 64);
        for (size_t k = 0; k < Group; ++k) {
            const __mmask32 negative = _mm512_movepi16_mask(w[k]);
            const __m512i z = _mm512_srai_epi16(w[k], 1);
            turn_x_y<i + 1>(x[k], y[k], negative);
            w[k] = _mm512_mask_blend_epi16(negative, _mm512_permutex2var_epi8(up_low, z, up_high),
                                           _mm512_permutex2var_epi8(down_low, z, down_high));
        }
    }
    tabled_steps<Group, last_plain_step + 1>(x, y, w);
    const __m512i zero = _mm512_setzero_si512();
    for (size_t k = 0; k < Group; ++k) {
        const __m512i angle = _mm512_loadu_si512(angles + k * width);
        const __mmask32 negate_cosine = _mm512_movepi16_mask(_mm512_add_epi16(angle, quarter_turn));
        const __mmask32 negate_sine = _mm512_movepi16_mask(angle);
        _mm512_storeu_si512(cosines + k * width, _mm512_mask_sub_epi16(x[k], negate_cosine, zero, x[k]));
        _mm512_storeu_si512(sines + k * width, _mm512_mask_sub_epi16(y[k], negate_sine, zero, y[k]));
    }
}

// One angle.  The first five steps run in integer registers, on Z (= 2z + 1,
// see lanes.h) alone: from x = gain, y = 0, the x and y they lead to depend
// only on their five directions, so they are one of 32 points, computed here
// when the library is compiled (first_points) and read with one load.  The
// point is found by how far Z moved in those steps, a sum of
// +-2 arc_tan[i] for i < 5 that is different for each of the 32 ways and
// whose bits 9 to 15 already tell them apart (checked below, when
// compiling).  That leaves nine steps on the vector side and five steps of
// three integer operations in their place: calls on independent angles
// overlap only as far as the processor's window holds their operations, so
// both the chain and the count go down.
//
// The nine steps: p holds x and y as 32-bit lanes of its low 64 bits, q
// holds Z and -Z as the same two 32-bit lanes (never zero, as Z is odd).
// Step i is
//   p' = p + sign32(select_i(p), q),   q' = q - sign32(2 arc_tan[i], q),
// where select_i is one vpmultishiftqb that puts y >> i in the x lane and
// x >> i in the y lane: bytes 0 and 1 of the x lane are the 8 bits at bits
// 32 + i and 40 + i of p (bits i to 15 + i of y, which stay inside y's 32-bit
// lane for i <= 16), and bytes 2 and 3 are y's top byte, all sign bits since
// |y| < 2^15; the y lane likewise from x.  That is three operations from one
// p to the next, against four with a shuffle and a shift.
constexpr int integer_steps = 5;

constexpr int16_t arc_tan[cordic_steps] = CORDIC_ARC_TAN_TABLE;

// Where the point of the first steps is kept: bits 9 to 15 of Z's movement.
constexpr int32_t point_slot(int32_t moved)
{
    return (moved >> 9) & 127;
}

// The steps of the plain form (cordic.c) on x and y for the directions in
// `turned_back` (bit i set where step i turned back, Z < 0), and how far
// they move Z.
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
        s.moved += m != 0 ? 2 * arc_tan[i] : -2 * arc_tan[i];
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

constexpr uint8_t select_byte(int dest, int i)
{
    // dest 0..3: the x lane, from y (bits 32..63); 4..7: the y lane, from x.
    const int base = dest < 4 ? 32 : 0;
    const int byte = dest % 4;
    return static_cast<uint8_t>(byte < 2 ? base + i + 8 * byte : base + 24);
}

// What the vector steps read: the select controls, and 2 arc_tan[i] in
// every 32-bit lane.
struct alignas(64) OneCallTables {
    FirstPoints points;
    uint8_t select[cordic_steps][16];
    int32_t twice_arc_tan[cordic_steps][4];
};

constexpr OneCallTables one_call_tables()
{
    OneCallTables t{first_points(), {}, {}};
    for (int i = 0; i < cordic_steps; ++i) {
        for (int b = 0; b < 16; ++b) t.select[i][b] = select_byte(b % 8, i);
        for (int32_t& lane : t.twice_arc_tan[i]) lane = 2 * arc_tan[i];
    }
    return t;
}

constexpr OneCallTables one_call = one_call_tables();

template <int I>
inline void turn_one(__m128i& p, __m128i& q, const OneCallTables& t)
{
    if constexpr (I < cordic_steps) {
        const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(t.select[I]));
        const __m128i turned = _mm_sign_epi32(_mm_multishift_epi64_epi8(control, p), q);
        if constexpr (I + 1 < cordic_steps) {
            const __m128i twice_arc_tan = _mm_load_si128(reinterpret_cast<const __m128i*>(t.twice_arc_tan[I]));
            q = _mm_sub_epi32(q, _mm_sign_epi32(twice_arc_tan, q));
        }
        p = _mm_add_epi32(p, turned);
        turn_one<I + 1>(p, q, t);
    }
}

// The first steps on Z alone: Z' = Z - d(2 arc_tan[i]), as lanes.h has it.
template <int I>
inline void turn_z(int32_t& z)
{
    if constexpr (I < integer_steps) {
        const int32_t m = z >> 31;
        z = z - 2 * arc_tan[I] + (m & (4 * arc_tan[I]));
        turn_z<I + 1>(z);
    }
}

}  // namespace

void cordic_sin_cos_avx512(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    // The fold: Z = 1 - |angle << 1| (see lanes.h).
    const int32_t folded = 1 - std::abs(static_cast<int32_t>(static_cast<int16_t>(angle << 1)));
    int32_t z = folded;
    turn_z<0>(z);
    // The compiler would read the tables' values and build what it needs in
    // integer registers (and broadcasts); through the opaque pointer it
    // loads them.
    const OneCallTables* tables = &one_call;
    __asm__("" : "+r"(tables));
    __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&tables->points.xy[point_slot(z - folded)]));
    __m128i q = _mm_cvtsi64_si128(
        static_cast<long long>(static_cast<uint32_t>(z) | static_cast<uint64_t>(static_cast<uint32_t>(-z)) << 32));
    turn_one<integer_steps>(p, q, *tables);
    // The unfold in integer registers: the cosine negated where bit 15 of
    // angle + 16384 is set, the sine where bit 15 of the angle is.
    const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(p));
    const int32_t x = static_cast<int16_t>(both & 0xFFFF);
    const int32_t y = static_cast<int16_t>((both >> 32) & 0xFFFF);
    const int32_t negate_cosine = -static_cast<int32_t>(((angle + unsigned{CORDIC_ONE}) >> angle_sign_shift) & 1);
    const int32_t negate_sine = -(angle >> angle_sign_shift);
    *cosine = static_cast<int16_t>((x ^ negate_cosine) - negate_cosine);
    *sine = static_cast<int16_t>((y ^ negate_sine) - negate_sine);
}

// Eight registers of 32 angles at a time: Zen 5 and its like keep four
// vector operations going each cycle at two cycles' latency, which fewer
// independent chains cannot fill.  Then one register at a time, and the last
// few angles through a register-sized buffer.
void cordic_sin_cos_many_avx512(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    constexpr size_t width = 32;
    constexpr size_t group = 8;
    size_t done = 0;
    for (; count - done >= group * width; done += group * width)
        rotate_batch<group>(angles + done, sines + done, cosines + done);
    for (; count - done >= width; done += width) rotate_batch<1>(angles + done, sines + done, cosines + done);
    const size_t rest = count - done;
    if (rest > 0) {
        uint16_t angle_buffer[width] = {};
        int16_t sine_buffer[width];
        int16_t cosine_buffer[width];
        std::memcpy(angle_buffer, angles + done, rest * sizeof *angles);
        rotate_batch<1>(angle_buffer, sine_buffer, cosine_buffer);
        std::memcpy(sines + done, sine_buffer, rest * sizeof *sines);
        std::memcpy(cosines + done, cosine_buffer, rest * sizeof *cosines);
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#endif  // __x86_64__
