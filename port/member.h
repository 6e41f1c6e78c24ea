// A member of the family of formats (<cordic/cordic_format.h>) as the report
// and a port exchange it: its name on the command line ("W/P/N"), its results
// on its whole turn of 2^P angles, one angle's way through its steps, and
// its golden vectors.  The default member's own forms (results.h, trace.h,
// vectors.h) stay as they are; these are the same for any member.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cordic/cordic_format.h"

// The widest turn the report takes: 2^24 angles, each one measured.
inline constexpr int member_max_angle_bits = 24;

// "18/18/16": W/P/N, as --format takes it and every output names it.
std::string member_name(const CordicFormat& format);

// Reads "W/P/N" (each a whole number: W and P 8 to 24, N 1 to 32) into
// `format`, with its tables derived.  Returns why not on a wrong text.
std::optional<std::string> member_parse(std::string_view text, CordicFormat& format);

// Whether `format` is the engine of <cordic/cordic.h> (16/16/14).
bool member_is_default(const CordicFormat& format);

// One routine's sine and cosine for some or all of a member's 2^P angles, in
// units of 1/one: the member's own, or a port's imported dump.
struct MemberResults {
    CordicFormat format{};
    std::vector<int32_t> sine;  // [angle]
    std::vector<int32_t> cosine;
    std::vector<bool> given;     // [angle]: whether the angle has a result
    std::vector<uint64_t> line;  // [angle]: the dump's line that gave it (empty unless read from a dump)
    uint64_t count = 0;          // angles given
};

// Results for no angle yet, sized for every angle of `format`.
MemberResults member_empty_results(const CordicFormat& format);

// The member on every angle, by cordic_format_sin_cos_many in blocks across
// the cores.
MemberResults member_results(const CordicFormat& format);

// One angle's way through the member's steps in the plain form (compare, then
// add or subtract), by the conventions of port/trace.h with the member's
// numbers: quadrant = angle >> (P - 2), r folded into 0 to quarter_turn, the
// start x = gain, y = 0, z = -r.  Its results are cordic_format_sin_cos's.
struct MemberStep {
    bool counter_clockwise;  // z was negative before the step (d = 1)
    int32_t x, y, z;         // after the step
};
struct MemberTrace {
    uint32_t angle = 0;
    int quadrant = 0;
    uint32_t reduced = 0;
    int32_t x0 = 0, y0 = 0, z0 = 0;
    std::vector<MemberStep> steps;
    int32_t sine = 0, cosine = 0;
};
MemberTrace member_trace(const CordicFormat& format, uint32_t angle);

// The conventions of the member's golden vectors, one line each, without a
// comment marker (the numbers, the fold, the start, the steps with the
// member's arctangent table, the unfold).
std::vector<std::string> member_conventions(const CordicFormat& format);

// The member's golden vectors as CSV: the conventions as '#' lines, then
//   angle,quadrant,reduced,x_start,y_start,z_start,d0,x0,y0,z0,...,sine,cosine
// for every angle, handed to `write` a block at a time (2^24 angles do not
// fit one string).  `write` returns false to stop (an output failed).
void member_vectors_csv(const CordicFormat& format, const std::function<bool(std::string_view)>& write);

// The member's results as $readmemh memory files: `which` is 's' (the
// sine), 'c' (the cosine); one lower-case hexadecimal word of W bits (two's
// complement) a line, line n is angle n, after the conventions as '//'
// lines.
void member_memory_file(const CordicFormat& format, const MemberResults& results, char which,
                        const std::function<bool(std::string_view)>& write);
