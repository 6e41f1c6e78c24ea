// One angle's way through the 14-step rotation, step by step: what
// --trace prints and what each row of the golden vectors holds, for a port
// of the routine to be checked step against step.
#pragma once

#include <array>
#include <cstdint>

#include "cordic/cordic.h"

struct TraceStep {
    bool counter_clockwise;  // z was negative before the step
    int16_t x, y, z;         // after the step
};

struct Trace {
    uint16_t angle;
    int quadrant;        // 1 to 4, as the fold finds it
    uint16_t reduced;    // r, the angle folded into the first quadrant (0 to 16384)
    int16_t x0, y0, z0;  // the start: gain, 0, -r
    std::array<TraceStep, cordic_steps> steps;
    int16_t sine, cosine;  // after the unfold, as cordic_sin_cos gives them
};

// The rotation of `angle` in its plain form (compare, then add or subtract
// the shifted coordinate), on the tables of cordic_init.  Its results are
// cordic_sin_cos's, bit for bit, for every angle.
Trace trace_rotation(uint16_t angle);
