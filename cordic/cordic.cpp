// The engine's calls: the published tables, the check cordic_init makes of
// them, the choice of form, and the portable form of the rotation.  The SIMD
// forms are in cordic_ssse3.cpp, cordic_avx2.cpp and cordic_avx512.cpp.
#include <cordic/cordic.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "form_table.h"
#include "rotation.h"
#include "table_check.h"

namespace {

constexpr CordicTables published_tables = {
    CORDIC_ONE, CORDIC_ROUND_HALF, CORDIC_HALF_TURN, CORDIC_THREE_QUARTER_TURN, CORDIC_GAIN, CORDIC_ARC_TAN_TABLE,
};

bool always()
{
    return true;
}

#if defined(__x86_64__)
// Whether the processor (and the system, for the AVX registers) supports the
// instruction set; the compiler's run-time check reads it once.
bool has_ssse3()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}
bool has_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

constexpr CordicForm<CordicSinCos> sin_cos_forms[] = {
    {"portable", always, cordic_sin_cos_portable},
#if defined(__x86_64__)
    {"ssse3", has_ssse3, cordic_sin_cos_ssse3},
    {"avx512", cordic_has_avx512, cordic_sin_cos_avx512},
#endif
};

constexpr CordicForm<CordicSinCosMany> sin_cos_many_forms[] = {
    {"portable", always, cordic_sin_cos_many_portable},
#if defined(__x86_64__)
    {"ssse3", has_ssse3, cordic_sin_cos_many_ssse3},
    {"avx2", has_avx2, cordic_sin_cos_many_avx2},
    {"avx512", cordic_has_avx512, cordic_sin_cos_many_avx512},
#endif
};

}  // namespace

// Constant-initialised: right before cordic_init and before any other
// static initialiser runs, with no floating point at all.
extern "C" constinit const CordicTables cordic_tables = published_tables;

#if defined(__x86_64__)

namespace {

constexpr CordicLaneTables lane_tables(const CordicTables& t)
{
    CordicLaneTables lanes{};
    for (int i = 0; i < cordic_steps; ++i)
        for (int16_t& lane : lanes.twice_arc_tan[i]) lane = static_cast<int16_t>(2 * t.arc_tan[i]);
    for (int16_t& lane : lanes.gain) lane = t.gain;
    for (int16_t& lane : lanes.minus_gain) lane = static_cast<int16_t>(-t.gain);
    for (int k = 0; k < 8; ++k) {
        lanes.gain_then_zero[k] = k % 2 == 0 ? t.gain : int16_t{0};
        lanes.zero_then_gain[k] = k % 2 == 0 ? int16_t{0} : t.gain;
    }
    return lanes;
}

}  // namespace

constinit const CordicLaneTables cordic_lane_tables = lane_tables(published_tables);

namespace {

// The forms in use, copied so that a call reads one pointer: written by
// cordic_init only.
CordicForm<CordicSinCos> chosen_sin_cos = sin_cos_forms[0];
CordicForm<CordicSinCosMany> chosen_sin_cos_many = sin_cos_many_forms[0];

// The last form in table order that this processor runs (the portable form
// always does).
template <class Routine, size_t N>
CordicForm<Routine> last_available(const CordicForm<Routine> (&forms)[N])
{
    CordicForm<Routine> chosen = forms[0];
    for (const CordicForm<Routine>& form : forms)
        if (form.available()) chosen = form;
    return chosen;
}

void choose_forms()
{
    chosen_sin_cos = last_available(sin_cos_forms);
    chosen_sin_cos_many = last_available(sin_cos_many_forms);
}

}  // namespace

void cordic_sin_cos(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    chosen_sin_cos.run(angle, *sine, *cosine);
}

void cordic_sin_cos_many(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    chosen_sin_cos_many.run(angles, sines, cosines, count);
}

const char* cordic_sin_cos_form()
{
    return chosen_sin_cos.name;
}

const char* cordic_sin_cos_many_form()
{
    return chosen_sin_cos_many.name;
}

#else  // the portable form is the only one

namespace {

void choose_forms() {}

}  // namespace

void cordic_sin_cos(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    cordic_sin_cos_portable(angle, *sine, *cosine);
}

void cordic_sin_cos_many(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    cordic_sin_cos_many_portable(angles, sines, cosines, count);
}

const char* cordic_sin_cos_form()
{
    return "portable";
}

const char* cordic_sin_cos_many_form()
{
    return "portable";
}

#endif

CordicTables cordic_derived_tables()
{
    CordicTables t{};
    t.one = 16384;
    t.round_half = static_cast<uint16_t>(t.one >> 1);
    t.half_turn = static_cast<uint16_t>(t.one << 1);
    t.three_quarter_turn = static_cast<uint16_t>(t.one + t.half_turn);

    // arc_tan[i] = arctan(2^-i) as a fraction of a right angle, rounded by
    // adding 0.5 and truncating.
    const double half_pi = 1.5707963267948966;
    int32_t p = 1;
    for (int i = 0; i < cordic_steps; ++i) {
        t.arc_tan[i] = static_cast<int16_t>(std::atan(1.0 / p) / half_pi * t.one + 0.5);
        p = 2 * p;
    }

    t.gain = cordic_gain(cordic_steps);
    return t;
}

namespace {

[[noreturn]] void table_differs(const char* name, int derived, int constant)
{
    std::fprintf(stderr,
                 "cordic_init: the engine's tables are wrong: %s is %d, but derived from the arctangents it is %d\n",
                 name, constant, derived);
    std::abort();
}

}  // namespace

void cordic_check_tables(const CordicTables& derived)
{
    const CordicTables& c = cordic_tables;
    if (derived.one != c.one) table_differs("one", derived.one, c.one);
    if (derived.round_half != c.round_half) table_differs("round_half", derived.round_half, c.round_half);
    if (derived.half_turn != c.half_turn) table_differs("half_turn", derived.half_turn, c.half_turn);
    if (derived.three_quarter_turn != c.three_quarter_turn)
        table_differs("three_quarter_turn", derived.three_quarter_turn, c.three_quarter_turn);
    if (derived.gain != c.gain) table_differs("gain", derived.gain, c.gain);
    static constexpr const char* arc_tan_names[cordic_steps] = {
        "arc_tan[0]", "arc_tan[1]", "arc_tan[2]", "arc_tan[3]",  "arc_tan[4]",  "arc_tan[5]",  "arc_tan[6]",
        "arc_tan[7]", "arc_tan[8]", "arc_tan[9]", "arc_tan[10]", "arc_tan[11]", "arc_tan[12]", "arc_tan[13]",
    };
    for (int i = 0; i < cordic_steps; ++i)
        if (derived.arc_tan[i] != c.arc_tan[i]) table_differs(arc_tan_names[i], derived.arc_tan[i], c.arc_tan[i]);
}

void cordic_init(void)
{
    cordic_check_tables(cordic_derived_tables());
    choose_forms();
}

int16_t cordic_gain(int steps)
{
    // Each step lengthens the vector by sqrt(1 + 4^-i); starting x at `one`
    // over the product of those lengths makes the rotation end on the unit
    // circle.  The last d used for 14 steps is 4^13, so d needs 32 bits.
    double product = 1.0;
    int32_t d = 1;
    for (int i = 0; i < steps; ++i) {
        product = (d + 1) * product / d;
        d = 4 * d;
    }
    return static_cast<int16_t>(16384 * (1.0 / std::sqrt(product)) + 0.5);
}

void cordic_sin_cos_portable(uint16_t angle, int16_t& sine, int16_t& cosine)
{
    cordic_rotate<cordic_steps>(angle, cordic_tables.gain, cordic_tables.arc_tan, sine, cosine);
}

void cordic_sin_cos_many_portable(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        cordic_rotate<cordic_steps>(angles[k], cordic_tables.gain, cordic_tables.arc_tan, sines[k], cosines[k]);
}

std::span<const CordicForm<CordicSinCos>> cordic_sin_cos_forms()
{
    return sin_cos_forms;
}

std::span<const CordicForm<CordicSinCosMany>> cordic_sin_cos_many_forms()
{
    return sin_cos_many_forms;
}

namespace {

using Rotation = void (*)(uint16_t, int16_t, const int16_t*, int16_t&, int16_t&);

template <int... Steps>
constexpr auto rotations(std::integer_sequence<int, Steps...>)
{
    return std::array<Rotation, sizeof...(Steps)>{&cordic_rotate<Steps + 1>...};
}

// cordic_rotate for 1 to 14 steps.
constexpr auto rotation_for_steps = rotations(std::make_integer_sequence<int, cordic_steps>{});

}  // namespace

void cordic_sin_cos_steps(uint16_t angle, int steps, int16_t gain, int16_t* sine, int16_t* cosine)
{
    const int clamped = steps < 1 ? 1 : steps > cordic_steps ? cordic_steps : steps;
    rotation_for_steps[static_cast<size_t>(clamped - 1)](angle, gain, cordic_tables.arc_tan, *sine, *cosine);
}
