// What explains a port's differences from the engine: the patterns that a
// port's usual faults leave in its results (sine and cosine swapped, a sign
// convention, a dump a few samples early or late, an angle bit lost or
// stuck, the other turning direction at the ties, another step count or
// gain), and where the differences are confined (one quadrant, the fold's
// edges, the ties).  Each pattern found comes with its evidence and the
// share of the differing angles it explains; a port with two faults gets
// both named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/results.h"

enum class PatternKind {
    swapped,          // the port's sine is the engine's cosine and the other way round
    sign_magnitude,   // negative values as a sign bit over the magnitude
    ones_complement,  // negative values as the magnitude's bits inverted
    shifted,          // the port's value at angle a is the engine's at a - k
    angle_bit,        // an angle bit lost (always 0) or stuck at 1
    tie_turn,         // the other turning direction where z is exactly 0
    member,           // exactly another step count or gain of the rotation
    quadrant,         // every difference within one quadrant
    fold_edges,       // differences at the fold's edges (0, 16384, 32768, 49152)
    ties_only,        // every difference at an angle where z reaches 0
};

struct Pattern {
    PatternKind kind;
    std::string name;        // "sine and cosine swapped"
    std::string evidence;    // one angle or figure that shows it
    uint32_t explained = 0;  // differing angles it explains
    // Parameters by kind: shifted: k (positive: the port is late); angle_bit:
    // the bit and its value; quadrant: 0 to 3; member: steps and gain.
    int first = 0, second = 0;
};

struct Diagnosis {
    uint32_t differing = 0;    // angles given that differ from the engine
    uint32_t unexplained = 0;  // of them, those no pattern explains
    std::vector<Pattern> patterns;
};

// The port's results (`port`, any subset of the angles) against the
// engine's (all angles).  Empty when no angle differs.  Costs about 40 passes over the angles given (a few tens of
// milliseconds) when some differ, nothing otherwise.
Diagnosis diagnose(const Results& engine, const Results& port);

// "sine and cosine swapped: 16384 of 16384 differing angles (100.0 %); at
// angle 20000 ..." for each pattern, or the one line saying none was found.
std::vector<std::string> diagnosis_lines(const Diagnosis& d);
