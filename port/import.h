// A port's results read from the dump it wrote (a microcontroller's log, a
// DSP's, an HDL simulator's), in any of the layouts and dialects such dumps
// take, to be compared with the engine bit for bit and measured against the
// reference.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "port/dump.h"
#include "port/member.h"
#include "port/results.h"

// The layouts, told from the first line that is neither blank nor a
// comment:
//   header  a line naming the columns angle, sine (or sin) and cosine (or
//           cos), in any case and order, other columns ignored; then one row
//           per angle, any subset of the angles, each at most once
//   rows    no header, three values a line: angle sine cosine
//   pairs   no header, two values a line: sine cosine, line k (not counting
//           comments) being angle k, from angle 0 on
//   packed  no header, one 32-bit word a line, 8 hexadecimal digits, as
//           $writememh writes it: the sine in bits 31:16, the cosine in bits
//           15:0; line k is angle k, from angle 0 on
// Numbers are decimal or hexadecimal by `base` (NumberBase::automatic:
// dump_base_rule; the packed layout is always hexadecimal).  Sine and cosine
// are in units of 1/16384: -32768 to 32767, or 16-bit two's complement (a
// decimal value above 32767 and every hexadecimal one, 0 to ffff, stands for
// itself minus 65536 when above 32767).  Lines, fields and comments as
// port/dump.h reads them.
enum class ImportLayout { header, rows, pairs, packed };

// How a dump was read: its layout and the base its numbers were read in.
struct ImportDialect {
    ImportLayout layout = ImportLayout::header;
    NumberBase base = NumberBase::decimal;
};

// Reads `in` (or the lines of `source`) into `results`.  On the first fault
// returns false with `problem` set to "NAME:LINE:COLUMN: what was found;
// what was expected" (the column counted in bytes from 1; no column where
// the fault is the line's or the file's), and `results` not to be used.
// A fault is the earliest in the file, whatever the order it is found in.
bool import_read(std::FILE* in, const std::string& name, NumberBase base, Results& results, std::string& problem,
                 ImportDialect* dialect = nullptr);
bool import_read(LineSource& source, const std::string& name, NumberBase base, Results& results, std::string& problem,
                 ImportDialect* dialect = nullptr);

// The same for a port of another member of the family: sine and cosine in
// units of 1/one of `format`, decimal -2^(W-1) to 2^(W-1) - 1 or W-bit two's
// complement (0 to 2^W - 1, hexadecimal too), angles 0 to 2^P - 1; the
// packed layout only for 16-bit values.  Messages name the member's ranges.
bool import_read_member(LineSource& source, const std::string& name, NumberBase base, const CordicFormat& format,
                        MemberResults& results, std::string& problem, ImportDialect* dialect = nullptr);
bool import_read_member(std::FILE* in, const std::string& name, NumberBase base, const CordicFormat& format,
                        MemberResults& results, std::string& problem);
