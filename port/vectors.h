// The golden vectors a port's test bench reads: every angle's fold, start,
// 14 steps (direction and x, y, z after each) and results, in the forms a
// hardware simulator, a firmware test or a spreadsheet reads directly, each
// opening with its conventions as comments that the readers skip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class VectorsFormat { csv, readmemh, c_header };

// The conventions of every form, one line each, without a comment marker:
// the quadrant numbering, the fold, the start row, the sign of z, the
// direction of each step and the unfold (port/trace.h).  Needs cordic_init
// first (the arctangent table is quoted).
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
// complement, each opening with the conventions as `//` lines:
//   .sin.hex, .cos.hex   4 digits; line n is angle n (65,536 lines)
//   .result.hex          8 digits: the sine in bits 31:16, the cosine in 15:0
//   .quadrant.hex        1 digit, 0 to 3; .reduced.hex  4 digits, r
//   .x.hex, .y.hex, .z.hex  4 digits, 15 lines an angle: line 15n is angle
//                        n's start, line 15n + 1 + i the register after step i
//   .d.hex               4 digits, one an angle: bit i is step i's direction
// `suffix` is appended to the prefix the user gives.
inline constexpr const char* memory_file_suffixes[] = {
    ".sin.hex", ".cos.hex", ".result.hex", ".quadrant.hex", ".reduced.hex", ".x.hex", ".y.hex", ".z.hex", ".d.hex",
};
struct MemoryFile {
    std::string suffix;
    std::string text;
};
inline constexpr uint32_t memory_words_per_angle = 1 + 14;  // the start and each step
std::vector<MemoryFile> vectors_memory_files();

// A C99 header holding every `stride`th angle's results (angles 0, stride,
// 2 stride, ...) as a const table, with the conventions and how to use it
// in its opening comment.  `stride` is 1 to 65536.
std::string vectors_c_header(uint32_t stride);
