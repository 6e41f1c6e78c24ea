#include "hexagon/hexagon.h"

#include <cmath>

#include "cordic/cordic.h"

Point16 hexagon_vertices[7];

namespace {

// 60 degrees in CORDIC units: 10,922.67 rounded up.
constexpr uint16_t sixty_degrees = 10923;

// The angle of hexagon_float, read through a volatile on every call: the
// compiler would otherwise work out sin() of the literal at build time and
// the floating-point workload would lose its library call.
volatile double sixty_degrees_radians = 1.047197551;

// A real becomes a 16-bit coordinate by adding 0.5 and truncating toward
// zero.  The turned points of any int16 arguments lie well inside 32 bits, so
// the conversion to int32_t is defined; the cast to int16_t keeps the low 16
// bits.
int16_t round_to_16(double v)
{
    return static_cast<int16_t>(static_cast<int32_t>(v + 0.5));
}

}  // namespace

void hexagon_cordic(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y)
{
    // cordic_sin_cos lives in another library and reads tables filled at
    // run time, so this call is made, in full, on every hexagon.
    int16_t s;
    int16_t c;
    cordic_sin_cos(sixty_degrees, s, c);
    const int32_t round_half = cordic_tables.round_half;

    hexagon_vertices[0] = {start_x, start_y};
    hexagon_vertices[6] = {start_x, start_y};
    // The turns run on the offsets from the centre.  Reduced to 16 bits,
    // (x + centre_x) - centre_x is x again, so the offset of each new vertex
    // is its turned value taken to 16 bits, and the centre is added only to
    // store it: the same vertices as turning the stored points, with two
    // fewer operations in the chain from one vertex to the next.
    int32_t dx = static_cast<int16_t>(start_x - centre_x);
    int32_t dy = static_cast<int16_t>(start_y - centre_y);
    for (int k = 1; k <= 5; ++k) {
        // |dx|, |dy| <= 32768 and |s|, |c| <= 16388, so each sum stays below
        // 2^31 in magnitude.
        const int32_t turned_x = static_cast<int16_t>((dx * c - dy * s + round_half) >> 14);
        const int32_t turned_y = static_cast<int16_t>((dx * s + dy * c + round_half) >> 14);
        dx = turned_x;
        dy = turned_y;
        hexagon_vertices[k] = {static_cast<int16_t>(dx + centre_x), static_cast<int16_t>(dy + centre_y)};
    }
}

void hexagon_float(int16_t centre_x, int16_t centre_y, int16_t start_x, int16_t start_y)
{
    const double s = std::sin(sixty_degrees_radians);
    const double c = std::sqrt(1 - s * s);

    hexagon_vertices[0] = {start_x, start_y};
    hexagon_vertices[6] = {start_x, start_y};
    double x = start_x;
    double y = start_y;
    for (int k = 1; k <= 5; ++k) {
        const double dx = x - centre_x;
        const double dy = y - centre_y;
        x = dx * c - dy * s + centre_x;
        y = dx * s + dy * c + centre_y;
        hexagon_vertices[k] = {round_to_16(x), round_to_16(y)};
    }
}
