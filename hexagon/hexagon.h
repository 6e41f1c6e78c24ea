// Regular hexagons on an integer grid, made by turning a start point about a
// centre five times by 60 degrees: once in fixed point on the CORDIC engine,
// once in floating point on the math library.  These are the two workloads
// that the timing screen races against each other, and that the benchmarks
// and the tests call through HexagonRoutine.
#pragma once

#include <cstdint>

struct Point16 {
    int16_t x, y;

    bool operator==(const Point16&) const = default;
};

// Entry 0 is the start point, entries 1 to 5 the turned points in order, and
// entry 6 the start point again, closing the outline.  Both routines
// overwrite all seven entries on every call.
extern Point16 hexagon_vertices[7];

// Any of the routines below: centre, then start point.
using HexagonRoutine = void (*)(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y);

// Fixed point: the sine and cosine of 60 degrees from cordic_sin_cos (on
// every call), then per vertex four 16x16->32-bit products, rounding by
// adding half of `one` and an arithmetic shift by 14.  Each turn starts from
// the rounded point of the last one.  Every coordinate is reduced to 16 bits,
// so any arguments are valid.  On x86-64
// the turns run in an SSE register; the vertices are the same everywhere.
void hexagon_cordic(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y);

// hexagon_cordic in plain C++: the form on processors other than x86-64,
// built on x86-64 too, for the tests and the benchmarks to set beside it.
void hexagon_cordic_portable(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y);

// Floating point: s = sin(1.047197551) and c = sqrt(1 - s*s), both computed
// on every call, then the turns in double precision, each stored vertex
// rounded by adding 0.5 and truncating, and reduced to 16 bits.  Each turn
// starts from the unrounded point of the last one.
void hexagon_float(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y);
