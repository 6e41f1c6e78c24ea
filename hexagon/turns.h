// What the fixed-point hexagon forms share (hexagon.cpp, hexagon_avx512.cpp):
// the start of every call and the packing of two 16-bit values into a
// 32-bit lane.  The hexagon's own; users need only hexagon.h.
#pragma once

#include <cstdint>

#include "cordic/cordic.h"
#include "hexagon/hexagon.h"

// 60 degrees in CORDIC units: 10,922.67 rounded up.
inline constexpr uint16_t hexagon_sixty_degrees = 10923;

// The sine and cosine of 60 degrees from the engine, and the start point in
// entries 0 and 6: what every form of hexagon_cordic begins with.  Inline in
// each form, so that a hexagon makes one call (the engine's) before its
// turns; cordic_sin_cos lives in another library, out of the compiler's
// sight, so that call is made, in full, on every hexagon.
inline void hexagon_start(int16_t start_x, int16_t start_y, int16_t& s, int16_t& c)
{
    cordic_sin_cos(hexagon_sixty_degrees, s, c);
    hexagon_vertices[0] = {start_x, start_y};
    hexagon_vertices[6] = {start_x, start_y};
}

// Two 16-bit values in one 32-bit lane, the first in the low half.
inline uint32_t hexagon_lane_pair(int16_t low, int16_t high)
{
    return static_cast<uint32_t>(static_cast<uint16_t>(low)) | static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16;
}

#if defined(__x86_64__)
// The forms of hexagon_cordic on x86-64, which calls the AVX-512 one where
// hexagon_has_avx512_turn() and the SSE2 one elsewhere: for the tests and the
// benchmarks to call each directly.
void hexagon_cordic_sse2(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y);
bool hexagon_has_avx512_turn();
void hexagon_cordic_avx512(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y);
#endif
