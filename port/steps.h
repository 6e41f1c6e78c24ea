// A port's values after each step, read in the golden vectors' layout (the
// CSV, or the $readmemh memory files), checked step against step against the
// rotation of its member of the family (the engine's for the default): the
// first angle, step and register where the port leaves it, with the value
// expected and the value found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "cordic/cordic_format.h"
#include "port/dump.h"
#include "port/member.h"
#include "port/results.h"

// One angle's registers in the order of the vectors' CSV columns after
// `angle`: quadrant, reduced, x_start, y_start, z_start, then d<i>, x<i>,
// y<i>, z<i> for each step i, then sine and cosine.
constexpr size_t steps_slot_count(int steps)
{
    return 5 + 4 * static_cast<size_t>(steps) + 2;
}
inline constexpr size_t step_slots = steps_slot_count(cordic_steps);  // the default member's

// The slot's column name ("y7"), its stage ("the fold", "the start",
// "step 7", "the unfold") and its register ("y"), for a member of `steps`
// steps.
std::string steps_slot_name(size_t slot, int steps = cordic_steps);
std::string steps_slot_stage(size_t slot, int steps = cordic_steps);
std::string steps_slot_register(size_t slot, int steps = cordic_steps);

// Where the port first leaves its member, in angle order, then in the order
// of the slots (the fold, the start, each step's direction and x, y, z, the
// unfold).
struct StepDifference {
    uint32_t angle = 0;
    size_t slot = 0;
    int64_t expected = 0, found = 0;  // as signed values (quadrant, reduced, d as they are)
    uint64_t line = 0;                // the CSV's line of the angle; 0 for the memory files
    // For the message: the member's steps and turn, whether it is another
    // member than the engine, and for a step the registers it started from.
    int steps = cordic_steps;
    uint64_t turn = angle_count;
    bool member = false;
    int64_t input_x = 0, input_y = 0, input_z = 0;
};
struct StepCheck {
    uint32_t angles = 0;
    uint64_t values = 0;  // compared
    std::optional<StepDifference> first;
};

// A port's per-step values, checked against its member as they are read
// (no more of them is held than the check needs).
struct PortSteps {
    CordicFormat format = cordic_format_default;  // the member they are of
    StepCheck check;                              // each value given against the member's own
    MemberResults results;                        // the sine and cosine of each angle given both
    // The slots of the angle asked to keep, as the patterns read; empty
    // unless it is given.
    std::vector<std::optional<uint32_t>> kept;
};

// Reads `path` and checks it against `format`'s rotation: a CSV in the
// vectors' layout when it is a file, a pipe or '-' (standard input), read
// once (a header naming `angle` and any of the other columns, in any case
// and order, other columns ignored; comments, separators and numbers as
// port/dump.h reads them, the base by `base` over the whole file; values
// of the member's widths: x, y, sine and cosine W-bit, z P-bit, signed or
// as two's complement patterns); otherwise, for the default member, the
// memory files PATH.quadrant.hex, .reduced.hex, .x.hex, .y.hex, .z.hex,
// .d.hex, .sin.hex, .cos.hex, .result.hex, as many as are there (at least
// one), in hexadecimal, angle 0 on, each at most the words of 65536
// angles.  `keep`: an angle whose values to keep.  False with `problem`
// ("FILE:LINE:COLUMN: ...").
bool steps_read(const std::string& path, NumberBase base, PortSteps& steps, std::string& problem,
                std::optional<uint32_t> keep = std::nullopt, const CordicFormat& format = cordic_format_default);

// The default member's results as the per-step values give them: each
// angle that has both a sine and a cosine.  None when no angle has both.
std::optional<Results> steps_results(const PortSteps& steps);

// "angle 12345 (67.81 deg), step 7, register y: expected 1234, found 1235",
// and for a step the registers it started from ("; its inputs x = 9949,
// y = 0, z = -12345"), saying so when z was 0 there (a tie).
std::string steps_difference_text(const StepDifference& d);
