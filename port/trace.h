// One angle's way through the 14-step rotation, step by step: what --trace
// prints, what each row of the golden vectors holds, and what a port's own
// per-step values are checked against.
#pragma once

#include <array>
#include <cstdint>

#include "cordic/cordic.h"

struct TraceStep {
    bool counter_clockwise;  // z was negative before the step (the direction bit d = 1)
    int16_t x, y, z;         // after the step
};

// The conventions, the engine's own: the quadrant is the angle's top two
// bits, 0 to 3 (0 for angles 0 to 16383); the fold mirrors quadrants 1 and 3
// (r = 16384 - (angle mod 16384)); z holds the negated angle still to turn,
// so the start is x = gain, y = 0, z = -r, and step i turns
// counter-clockwise (x -= y >> i, y += x >> i, z += arctan(2^-i)) when z is
// negative before it, clockwise otherwise; the unfold negates the cosine in
// quadrants 1 and 2 and the sine in quadrants 2 and 3.
struct Trace {
    uint16_t angle;
    int quadrant;        // 0 to 3, angle >> 14
    uint16_t reduced;    // r, the angle folded into the first quadrant (0 to 16384)
    int16_t x0, y0, z0;  // the start: gain, 0, -r
    std::array<TraceStep, cordic_steps> steps;
    int16_t sine, cosine;  // after the unfold, as cordic_sin_cos gives them
};

// Which way a step turns when z is exactly 0 before it (a tie): the
// engine's rule is clockwise; the other is what a port that tests z <= 0
// instead of z < 0 does, which the report's diagnosis compares against.
enum class TieTurn { clockwise, counter_clockwise };

// The rotation of `angle` in its plain form (compare, then add or subtract
// the shifted coordinate), on the engine's constant tables.  With the engine's
// tie rule its results are cordic_sin_cos's, bit for bit, for every angle.
Trace trace_rotation(uint16_t angle, TieTurn tie = TieTurn::clockwise);

// The number of steps of `t` that z reaches exactly 0 before (ties).
int trace_ties(const Trace& t);
