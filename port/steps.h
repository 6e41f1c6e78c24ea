// A port's values after each step, read in the golden vectors' layout (the
// CSV, or the $readmemh memory files), checked step against step against the
// engine's rotation: the first angle, step and register where the port
// leaves the engine, with the value expected and the value found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "port/dump.h"
#include "port/results.h"

// One angle's registers in the order of the vectors' CSV columns after
// `angle`: quadrant, reduced, x_start, y_start, z_start, then d<i>, x<i>,
// y<i>, z<i> for each step i, then sine and cosine.
inline constexpr size_t step_slots = 5 + 4 * cordic_steps + 2;

// The slot's column name ("y7"), its stage ("the fold", "the start",
// "step 7", "the unfold") and its register ("y").
std::string steps_slot_name(size_t slot);
std::string steps_slot_stage(size_t slot);
std::string steps_slot_register(size_t slot);

// A port's per-step values: for each angle given, the slots it gives (the
// columns or files present), as 16-bit patterns.
struct PortSteps {
    std::vector<uint16_t> angles;                                         // in increasing order
    std::vector<std::array<std::optional<uint16_t>, step_slots>> values;  // [k]: angles[k]'s slots
    std::vector<uint64_t> lines;  // [k]: the CSV's line that gave angles[k]; 0 for the memory files
};

// Reads `path`: a CSV in the vectors' layout when it is a file, a pipe or
// '-' (standard input), read once (a header
// naming `angle` and any of the other columns, in any case and order, other
// columns ignored; comments, separators and numbers as port/dump.h reads
// them, the base by `base` over the whole file); otherwise the memory files
// PATH.quadrant.hex, .reduced.hex, .x.hex, .y.hex, .z.hex, .d.hex, .sin.hex,
// .cos.hex, .result.hex, as many as are there (at least one), in
// hexadecimal, angle 0 on, each at most the words of 65536 angles.  False
// with `problem` ("FILE:LINE:COLUMN: ...").
bool steps_read(const std::string& path, NumberBase base, PortSteps& steps, std::string& problem);

// The port's results as its per-step values give them: each angle that has
// both a sine and a cosine.  None when no angle has both.
std::optional<Results> steps_results(const PortSteps& steps);

// Where the port first leaves the engine, in angle order, then in the order
// of the slots (the fold, the start, each step's direction and x, y, z, the
// unfold).
struct StepDifference {
    uint16_t angle = 0;
    size_t slot = 0;
    int expected = 0, found = 0;  // as signed values (quadrant, reduced, d as they are)
    uint64_t line = 0;            // the CSV's line of the angle; 0 for the memory files
};
struct StepCheck {
    uint32_t angles = 0;
    uint64_t values = 0;  // compared
    std::optional<StepDifference> first;
};

// Each value given against the engine's own, in that order.
StepCheck steps_check(const PortSteps& steps);

// "angle 12345 (67.81 deg), step 7, register y: expected 1234, found 1235",
// and for a step the registers it started from ("; its inputs x = 9949,
// y = 0, z = -12345"), saying so when z was 0 there (a tie).
std::string steps_difference_text(const StepDifference& d);
