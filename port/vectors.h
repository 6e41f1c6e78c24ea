// The golden vectors a port's test bench reads: every angle's fold, start,
// 14 steps (direction and x, y, z after each) and results, in the forms a
// hardware simulator, a firmware test or a spreadsheet reads directly, each
// opening with its conventions as comments that the readers skip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "cordic/cordic_format.h"

enum class VectorsFormat { csv, readmemh, c_header };

// The conventions of every form, one line each, without a comment marker:
// the quadrant numbering, the fold, the start row, the sign of z, the
// direction of each step and the unfold (port/trace.h), and the arctangent
// table quoted.
std::vector<std::string> vectors_conventions();

// CSV: the conventions as `#` lines, then a header and one row per angle:
//   angle,quadrant,reduced,x_start,y_start,z_start,
//   d0,x0,y0,z0, ... ,d13,x13,y13,z13,sine,cosine
// where d<i> is step i's direction (1 counter-clockwise, 0 clockwise) and
// x<i>, y<i>, z<i> are the registers after step i.  About
// `vectors_csv_megabytes` MB.
inline constexpr int vectors_csv_megabytes = 18;
std::string vectors_csv();

// Memory files for $readmemh, one word a line, lower-case hexadecimal, two's
// complement, each opening with the conventions as `//` lines, one file for
// each row of `vectors_memory_layouts`; the per-step reader (steps.h) reads
// them by the same table.
enum class MemoryContent { sine, cosine, result, quadrant, reduced, x, y, z, directions };
struct MemoryFileLayout {
    MemoryContent content;
    const char* suffix;        // appended to the prefix the user gives
    uint32_t words_per_angle;  // 1, or for x, y and z the start and each step
    const char* what;          // the file's own line of conventions
};
inline constexpr uint32_t memory_register_words = 1 + cordic_steps;  // the start and each step
inline constexpr MemoryFileLayout vectors_memory_layouts[] = {
    {MemoryContent::sine, ".sin.hex", 1, "sine, 4 hex digits; line n (after these comments) is angle n, 65536 lines."},
    {MemoryContent::cosine, ".cos.hex", 1,
     "cosine, 4 hex digits; line n (after these comments) is angle n, 65536 lines."},
    {MemoryContent::result, ".result.hex", 1,
     "sine in bits 31:16, cosine in bits 15:0, 8 hex digits; line n is angle n, 65536 lines."},
    {MemoryContent::quadrant, ".quadrant.hex", 1, "quadrant 0 to 3, 1 hex digit; line n is angle n, 65536 lines."},
    {MemoryContent::reduced, ".reduced.hex", 1, "reduced angle r, 4 hex digits; line n is angle n, 65536 lines."},
    {MemoryContent::x, ".x.hex", memory_register_words,
     "x, 4 hex digits, 15 lines an angle: line 15n is angle n's start, 15n + 1 + i after step i."},
    {MemoryContent::y, ".y.hex", memory_register_words,
     "y, 4 hex digits, 15 lines an angle: line 15n is angle n's start, 15n + 1 + i after step i."},
    {MemoryContent::z, ".z.hex", memory_register_words,
     "z, 4 hex digits, 15 lines an angle: line 15n is angle n's start, 15n + 1 + i after step i."},
    {MemoryContent::directions, ".d.hex", 1,
     "directions, 4 hex digits; line n is angle n: bit i is step i's d (1 counter-clockwise)."},
};

// The memory files' texts, in the table's order.
std::vector<std::string> vectors_memory_files();

// A C99 header holding every `stride`th angle's results (angles 0, stride,
// 2 stride, ...) as a const table, with the conventions and how to use it
// in its opening comment.  `stride` is 1 to 65536.
std::string vectors_c_header(uint32_t stride);

// The same header for any member of the family (<cordic/cordic_format.h>),
// every `stride`th of its 2^P angles (`stride` 1 to 2^P): for the default
// member vectors_c_header's bytes; another member's opens with its own
// conventions, names itself (CORDIC_GOLDEN_FORMAT, _VALUE_BITS, _ANGLE_BITS
// and _STEPS), and holds its results in 16-bit fields when W and P are at
// most 16, else in 32-bit ones.
std::string vectors_c_header_of(const CordicFormat& format, uint64_t stride);
