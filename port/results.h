// One routine's sine and cosine over the 65,536 angles: the form in which
// the engine's results, a step sweep's and a port's imported dump are held,
// measured and compared.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cordic/cordic_format.h"

// Angles in a full turn (CORDIC units).
inline constexpr uint32_t angle_count = cordic_default_turn;

// The rotation that produced a set of results: how many steps, from which
// starting x.
struct Rotation {
    int steps = 0;
    int16_t gain = 0;
};

// Sine and cosine in units of 1/16384, for some or all of the 65,536 angles:
// the engine's own, a sweep row's, or results imported from a port.
struct Results {
    std::vector<int16_t> sine;  // [angle]
    std::vector<int16_t> cosine;
    std::vector<bool> given;           // [angle]: whether the angle has a result
    uint32_t count = 0;                // angles given
    std::vector<uint64_t> line;        // [angle]: the dump's line that gave it (empty unless read from a dump)
    std::optional<Rotation> rotation;  // none for imported results
};

// Results for no angle yet, sized for all of them.
inline Results empty_results()
{
    Results r;
    r.sine.assign(angle_count, 0);
    r.cosine.assign(angle_count, 0);
    r.given.assign(angle_count, false);
    return r;
}
