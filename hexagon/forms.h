// The portable form of hexagon_cordic, for the tests: on x86-64
// hexagon_cordic turns the vertices in an SSE2 register instead (every
// x86-64 processor has SSE2); both give the same vertices for any arguments.
#pragma once

#include <cstdint>

void hexagon_cordic_portable(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y);
