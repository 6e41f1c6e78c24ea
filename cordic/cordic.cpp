#include "cordic/cordic.h"

#include <array>
#include <cmath>
#include <utility>

#include "cordic/rotation.h"

CordicTables cordic_tables{};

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

void cordic_sin_cos(uint16_t angle, int16_t& sine, int16_t& cosine)
{
    cordic_rotate<cordic_steps>(angle, cordic_tables.gain, cordic_tables.arc_tan, sine, cosine);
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
