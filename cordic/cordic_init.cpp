// cordic_init: the check it makes of the published tables (derived again in
// floating point, the only place in the engine that uses it) and the choice
// of form, with the table of forms.  The portable engine is cordic.c; the
// SIMD forms are in cordic_ssse3.cpp, cordic_avx2.cpp, cordic_avx512.cpp and
// cordic_neon.cpp.
// A firmware that never calls cordic_init leaves this file out.
#include <cordic/cordic.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "form_table.h"
#include "table_check.h"

namespace {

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

#if defined(CORDIC_CHOOSES_FORMS)
constexpr CordicSinCos portable_sin_cos = cordic_sin_cos_portable;
constexpr CordicSinCosMany portable_sin_cos_many = cordic_sin_cos_many_portable;
#else
// The calls themselves are the portable form.
constexpr CordicSinCos portable_sin_cos = cordic_sin_cos;
constexpr CordicSinCosMany portable_sin_cos_many = cordic_sin_cos_many;
#endif

constexpr CordicForm<CordicSinCos> sin_cos_forms[] = {
    {"portable", always, portable_sin_cos},
#if defined(__x86_64__)
    {"ssse3", has_ssse3, cordic_sin_cos_ssse3},
    {"avx512", cordic_has_avx512, cordic_sin_cos_avx512},
#endif
};

constexpr CordicForm<CordicSinCosMany> sin_cos_many_forms[] = {
    {"portable", always, portable_sin_cos_many},
#if defined(__x86_64__)
    {"ssse3", has_ssse3, cordic_sin_cos_many_ssse3},
    {"avx2", has_avx2, cordic_sin_cos_many_avx2},
    {"avx512", cordic_has_avx512, cordic_sin_cos_many_avx512},
#endif
#if defined(__aarch64__)
    {"neon", always, cordic_sin_cos_many_neon},  // every AArch64 processor has NEON
#endif
};

// The names of the forms in use ("portable" until cordic_init chooses).
const char* chosen_sin_cos_name = sin_cos_forms[0].name;
const char* chosen_sin_cos_many_name = sin_cos_many_forms[0].name;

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
    const CordicForm<CordicSinCos> one = last_available(sin_cos_forms);
    const CordicForm<CordicSinCosMany> many = last_available(sin_cos_many_forms);
#if defined(CORDIC_CHOOSES_FORMS)
    cordic_chosen_sin_cos = one.run;
    cordic_chosen_sin_cos_many = many.run;
#endif
    chosen_sin_cos_name = one.name;
    chosen_sin_cos_many_name = many.name;
}

constexpr CordicTables published_tables = {
    CORDIC_ONE, CORDIC_ROUND_HALF, CORDIC_HALF_TURN, CORDIC_THREE_QUARTER_TURN, CORDIC_GAIN, CORDIC_ARC_TAN_TABLE,
};

}  // namespace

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

#endif

const char* cordic_sin_cos_form()
{
    return chosen_sin_cos_name;
}

const char* cordic_sin_cos_many_form()
{
    return chosen_sin_cos_many_name;
}

std::span<const CordicForm<CordicSinCos>> cordic_sin_cos_forms()
{
    return sin_cos_forms;
}

std::span<const CordicForm<CordicSinCosMany>> cordic_sin_cos_many_forms()
{
    return sin_cos_many_forms;
}

// 1.0 in the values, from their width (sign bit, one integer bit, the
// rest fraction bits): what CORDIC_ONE must be.
constexpr int derived_one = 1 << (CORDIC_VALUE_BITS - 2);

double cordic_derived_gain(int steps)
{
    // Each step lengthens the vector by sqrt(1 + 4^-i); starting x at `one`
    // over the product of those lengths makes the rotation end on the unit
    // circle.  d = 4^i in floating point, exact for every count.
    double product = 1.0;
    double d = 1.0;
    for (int i = 0; i < steps; ++i) {
        product = (d + 1) * product / d;
        d = 4 * d;
    }
    return derived_one * (1.0 / std::sqrt(product)) + 0.5;
}

CordicTables cordic_derived_tables()
{
    CordicTables t{};
    t.one = derived_one;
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

    t.gain = static_cast<int16_t>(cordic_derived_gain(cordic_steps));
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

void cordic_check_gains(int16_t (*gain)(int steps))
{
    static constexpr const char* gain_names[cordic_steps + 1] = {
        "cordic_gain(0)",  "cordic_gain(1)",  "cordic_gain(2)",  "cordic_gain(3)",  "cordic_gain(4)",
        "cordic_gain(5)",  "cordic_gain(6)",  "cordic_gain(7)",  "cordic_gain(8)",  "cordic_gain(9)",
        "cordic_gain(10)", "cordic_gain(11)", "cordic_gain(12)", "cordic_gain(13)", "cordic_gain(14)",
    };
    for (int steps = 0; steps <= cordic_steps; ++steps) {
        const auto derived = static_cast<int16_t>(cordic_derived_gain(steps));
        if (gain(steps) != derived) table_differs(gain_names[steps], derived, gain(steps));
    }
}

void cordic_init(void)
{
    cordic_check_tables(cordic_derived_tables());
    cordic_check_gains(cordic_gain);
    choose_forms();
}
