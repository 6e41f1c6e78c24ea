// The plain, step-by-step form of the rotation that the trace, the golden
// vectors and the per-step check of a port share.
#include "port/trace.h"

#include <cstddef>

#include "cordic/cordic_format.h"

Trace trace_rotation(uint16_t angle, TieTurn tie)
{
    const CordicTables& t = cordic_tables;
    Trace trace{};
    trace.angle = angle;
    // The fold, tested in this order, comparing as unsigned 16-bit numbers.
    if (angle < t.one) {
        trace.quadrant = 0;
        trace.reduced = angle;
    } else if (angle < t.half_turn) {
        trace.quadrant = 1;
        trace.reduced = static_cast<uint16_t>(t.half_turn - angle);
    } else if (angle < t.three_quarter_turn) {
        trace.quadrant = 2;
        trace.reduced = static_cast<uint16_t>(angle - t.half_turn);
    } else {
        trace.quadrant = 3;
        trace.reduced = static_cast<uint16_t>(cordic_default_turn - angle);
    }
    // No coordinate goes beyond +-16388 on any angle, so 32-bit sums are
    // the 16-bit ones.
    int32_t x = t.gain;
    int32_t y = 0;
    int32_t z = -static_cast<int32_t>(trace.reduced);
    trace.x0 = static_cast<int16_t>(x);
    trace.y0 = static_cast<int16_t>(y);
    trace.z0 = static_cast<int16_t>(z);
    for (int i = 0; i < cordic_steps; ++i) {
        const bool counter_clockwise = z < 0 || (z == 0 && tie == TieTurn::counter_clockwise);
        const int32_t x_shifted = x >> i;
        const int32_t y_shifted = y >> i;
        if (counter_clockwise) {
            z += t.arc_tan[i];
            x -= y_shifted;
            y += x_shifted;
        } else {
            z -= t.arc_tan[i];
            x += y_shifted;
            y -= x_shifted;
        }
        trace.steps[static_cast<std::size_t>(i)] = {counter_clockwise, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                    static_cast<int16_t>(z)};
    }
    // The unfold: cosine negative in quadrants 1 and 2, sine in 2 and 3.
    trace.cosine = static_cast<int16_t>(trace.quadrant == 1 || trace.quadrant == 2 ? -x : x);
    trace.sine = static_cast<int16_t>(trace.quadrant >= 2 ? -y : y);
    return trace;
}

int trace_ties(const Trace& t)
{
    int ties = t.z0 == 0;
    for (size_t i = 0; i + 1 < t.steps.size(); ++i) ties += t.steps[i].z == 0;
    return ties;
}
