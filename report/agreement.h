// How a port's results compare with the engine's, angle by angle: how many
// angles agree bit for bit, how far apart the others are, and the first of
// them with both results.  The verdict's first check reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "report/analysis.h"

// An angle where the imported results differ from the engine's, with both.
struct DifferingAngle {
    uint16_t angle;
    int16_t engine_sine, engine_cosine;
    int16_t imported_sine, imported_cosine;
};

struct EngineAgreement {
    uint32_t compared = 0;                          // the angles given
    uint32_t agree = 0;                             // of them, the ones equal to the engine in both values
    int largest_difference_units = 0;               // largest |imported - engine| over sine and cosine
    uint16_t largest_difference_angle = 0;          // the lowest angle where it occurs
    std::vector<DifferingAngle> first_differences;  // the lowest angles that differ
    uint32_t differing() const { return compared - agree; }
};

// At most this many differing angles are listed.
inline constexpr size_t differences_listed = 20;

// The imported results against the engine's, over the angles given.
EngineAgreement agreement_with_engine(const Results& engine, const Results& imported);
