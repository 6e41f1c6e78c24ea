#include "cordic/cordic.h"

#include <array>
#include <cmath>
#include <utility>

#include "cordic/forms.h"
#include "cordic/rotation.h"

CordicTables cordic_tables{};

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

constexpr CordicForm<CordicSinCos> sin_cos_forms[] = {
    {"portable", always, cordic_sin_cos_portable},
#if defined(__x86_64__)
    {"ssse3", has_ssse3, cordic_sin_cos_ssse3},
#endif
};

constexpr CordicForm<CordicSinCosMany> sin_cos_many_forms[] = {
    {"portable", always, cordic_sin_cos_many_portable},
#if defined(__x86_64__)
    {"ssse3", has_ssse3, cordic_sin_cos_many_ssse3},
    {"avx2", has_avx2, cordic_sin_cos_many_avx2},
#endif
};

}  // namespace

#if defined(__x86_64__)

CordicLaneTables cordic_lane_tables{};

namespace {

// The forms in use, copied so that a call reads one pointer: written by
// cordic_init only.
CordicForm<CordicSinCos> chosen_sin_cos = sin_cos_forms[0];
CordicForm<CordicSinCosMany> chosen_sin_cos_many = sin_cos_many_forms[0];

template <class Routine, size_t N>
CordicForm<Routine> fastest_available(const CordicForm<Routine> (&forms)[N])
{
    CordicForm<Routine> best = forms[0];
    for (const CordicForm<Routine>& form : forms)
        if (form.available()) best = form;
    return best;
}

void build_lane_tables(const CordicTables& t)
{
    CordicLaneTables& lanes = cordic_lane_tables;
    for (int i = 0; i < cordic_steps; ++i)
        for (int16_t& lane : lanes.twice_arc_tan[i]) lane = static_cast<int16_t>(2 * t.arc_tan[i]);
    for (int16_t& lane : lanes.gain) lane = t.gain;
    for (int16_t& lane : lanes.minus_gain) lane = static_cast<int16_t>(-t.gain);
    for (int k = 0; k < 8; ++k) {
        lanes.gain_then_zero[k] = k % 2 == 0 ? t.gain : int16_t{0};
        lanes.zero_then_gain[k] = k % 2 == 0 ? int16_t{0} : t.gain;
    }
}

// Builds the SIMD forms' tables and picks the fastest forms.
void choose_forms(const CordicTables& t)
{
    build_lane_tables(t);
    chosen_sin_cos = fastest_available(sin_cos_forms);
    chosen_sin_cos_many = fastest_available(sin_cos_many_forms);
}

}  // namespace

void cordic_sin_cos(uint16_t angle, int16_t& sine, int16_t& cosine)
{
    chosen_sin_cos.run(angle, sine, cosine);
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

void choose_forms(const CordicTables&) {}

}  // namespace

void cordic_sin_cos(uint16_t angle, int16_t& sine, int16_t& cosine)
{
    cordic_sin_cos_portable(angle, sine, cosine);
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

void cordic_init()
{
    CordicTables& t = cordic_tables;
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

    choose_forms(t);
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

void cordic_sin_cos_steps(uint16_t angle, int steps, int16_t gain, int16_t& sine, int16_t& cosine)
{
    const int clamped = steps < 1 ? 1 : steps > cordic_steps ? cordic_steps : steps;
    rotation_for_steps[static_cast<size_t>(clamped - 1)](angle, gain, cordic_tables.arc_tan, sine, cosine);
}
