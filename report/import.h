// Results of another routine (a port of the engine to a microcontroller, a
// DSP or an FPGA, or a changed engine) read from CSV, to be measured against
// the same reference and compared with the engine bit for bit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "report/analysis.h"

// Reads CSV whose first line is a header naming at least the columns
// `angle`, `sine` and `cosine` (in any order, other columns ignored), then
// one row per angle: whole numbers, the angle 0 to 65535, sine and cosine
// -32768 to 32767 in units of 1/16384; any subset of the angles, each at
// most once.  Blank lines are skipped; a line may end in CR LF and holds at
// most `import_line_limit` characters.  `name` names the input in messages.
// False with `problem` set to "NAME:LINE: what is wrong" on the first fault.
inline constexpr size_t import_line_limit = 4096;
bool read_import(std::FILE* in, const std::string& name, Results& results, std::string& problem);
