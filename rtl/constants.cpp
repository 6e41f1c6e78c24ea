// cordic-rtl-constants: writes the block that the RTL modules share, the
// engine's tables (the gain and the arctangents) of each member of the
// family named by --members=W/P/N,... as Verilog constants, and the fold
// into the first quadrant, from the engine's own derivation
// (cordic_format_derive), so that the hardware turns by exactly the numbers
// the engine does.  The block goes between the lines
// "// cordic-rtl-constants: begin" and "// cordic-rtl-constants: end" of each
// Verilog file named (in a .vhd file, a VHDL package, the same tables as one
// constant between the same lines as "--" comments), which is rewritten whole under a temporary name and renamed into
// place (a failed write keeps the file as it was); with no file named it goes to standard output.  ctest checks that
// the committed modules hold what this writes.
//
// Exit status: 0 written, 1 a file or standard output not written (the
// reason on standard error), 2 wrong use.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cordic/cordic_format.h"
#include "support/output.h"
#include "support/standard_streams.h"

namespace {

const char program[] = "cordic-rtl-constants";
// The lines that hold the block: Verilog comments in a module body, VHDL
// comments in a package.
struct Markers {
    std::string begin;
    std::string end;
};
const Markers verilog_markers{"    // cordic-rtl-constants: begin\n", "    // cordic-rtl-constants: end\n"};
const Markers vhdl_markers{"    -- cordic-rtl-constants: begin\n", "    -- cordic-rtl-constants: end\n"};

bool is_vhdl(const std::string& path)
{
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".vhd") == 0;
}

// A member of the family: value bits W, angle bits P, steps N.
struct Member {
    int value_bits;
    int angle_bits;
    int steps;
};

// "W/P/N,W/P/N,...", each a member cordic_format_derive accepts; false
// (with `problem` set) otherwise.
bool parse_members(const std::string& text, std::vector<Member>& members, std::string& problem)
{
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        Member m{};
        char slash1 = 0, slash2 = 0;
        std::istringstream fields(item);
        CordicFormat format;
        if (!(fields >> m.value_bits >> slash1 >> m.angle_bits >> slash2 >> m.steps) || slash1 != '/' ||
            slash2 != '/' || fields.peek() != EOF ||
            cordic_format_derive(m.value_bits, m.angle_bits, m.steps, &format) != CORDIC_FORMAT_OK) {
            problem = "not a member of the family (W/P/N, W and P 8 to 32, N 1 to 32): " + item;
            return false;
        }
        members.push_back(m);
    }
    if (members.empty()) problem = "no member given";
    return !members.empty();
}

// The lines between the markers, indented for a module body: the tables of
// every member in `members`, chosen by the module's VALUE_BITS, ANGLE_BITS
// and STEPS, and the fold.
std::string shared_block(const std::vector<Member>& members)
{
    std::string text =
        "    // The engine's tables and the fold, shared by the modules.  Written by\n"
        "    // cordic-rtl-constants (rtl/constants.cpp) from the engine's formats:\n"
        "    // do not edit; regenerate with\n"
        "    //   cmake --build --preset release --target rtl_constants\n"
        "    // (the members are rtl_members in rtl/CMakeLists.txt).  ctest's\n"
        "    // rtl_constants_current fails when these lines and the engine differ.\n"
        "\n"
        "    // Which of the members written here the parameters name (1, 2, ...),\n"
        "    // 0 for none.\n"
        "    localparam CORDIC_MEMBER =\n";
    char line[200];
    for (size_t k = 0; k < members.size(); ++k) {
        std::snprintf(line, sizeof line, "        VALUE_BITS == %d && ANGLE_BITS == %d && STEPS == %d ? %zu :\n",
                      members[k].value_bits, members[k].angle_bits, members[k].steps, k + 1);
        text += line;
    }
    text +=
        "        0;\n"
        "    // `one` (2^(VALUE_BITS-2)) over the magnification of the steps: the\n"
        "    // start of x.\n"
        "    localparam [31:0] CORDIC_GAIN =\n";
    std::vector<CordicFormat> formats(members.size());
    for (size_t k = 0; k < members.size(); ++k) {
        cordic_format_derive(members[k].value_bits, members[k].angle_bits, members[k].steps, &formats[k]);
        std::snprintf(line, sizeof line, "        CORDIC_MEMBER == %zu ? 32'd%d :  // %d/%d/%d\n", k + 1,
                      static_cast<int>(formats[k].gain), members[k].value_bits, members[k].angle_bits,
                      members[k].steps);
        text += line;
    }
    size_t most_steps = 0;
    for (const Member& m : members) most_steps = std::max(most_steps, static_cast<size_t>(m.steps));
    std::snprintf(line, sizeof line,
                  "        32'd0;\n"
                  "    // arctan(2^-i) in angle units (2^ANGLE_BITS to the turn), step i in\n"
                  "    // bits [32*i+31:32*i]; zero beyond the member's steps.\n"
                  "    localparam [32*%zu-1:0] CORDIC_ARC_TAN =\n",
                  most_steps);
    text += line;
    for (size_t k = 0; k < members.size(); ++k) {
        const Member& m = members[k];
        std::snprintf(line, sizeof line, "        CORDIC_MEMBER == %zu ? {  // %d/%d/%d, step %d first\n", k + 1,
                      m.value_bits, m.angle_bits, m.steps, m.steps - 1);
        text += line;
        std::string row = "           ";
        if (static_cast<size_t>(m.steps) < most_steps) {
            std::snprintf(line, sizeof line, " {%zu{32'd0}},", most_steps - static_cast<size_t>(m.steps));
            row += line;
        }
        for (int i = m.steps - 1; i >= 0; --i) {
            std::snprintf(line, sizeof line, " 32'd%d%s", static_cast<int>(formats[k].arc_tan[i]), i > 0 ? "," : "");
            if (row.size() + std::strlen(line) > 100) {
                text += row + "\n";
                row = "           ";
            }
            row += line;
        }
        text += row + "\n        } :\n";
    }
    std::snprintf(line, sizeof line, "        {%zu{32'd0}};\n", most_steps);
    text += line;
    text +=
        "\n"
        "    // The fold into the first quadrant and step 0.  The top two bits of\n"
        "    // the angle are the quadrant; quadrants 1 and 3 are mirrored,\n"
        "    // r = quarter - low, the others keep r = low (low: the angle's\n"
        "    // ANGLE_BITS - 2 low bits, quarter = 2^(ANGLE_BITS-2)).  Step 0 turns\n"
        "    // by a0 = quarter / 2 (an eighth of a turn) towards r from z = -r, so z\n"
        "    // after it is a0 - r, within -a0..a0-1; in ANGLE_BITS - 2 bits that is\n"
        "    // low - a0 (low with its top bit flipped) for a mirrored quadrant and\n"
        "    // its negation otherwise, and the negation of -a0 wraps to -a0, which\n"
        "    // is exactly the engine's clockwise turn at r = 0.  Step 0 turns\n"
        "    // counter-clockwise (y becomes +gain) unless r = 0.\n"
        "    //\n"
        "    // cordic_fold(angle[ANGLE_BITS-2:0]) is {counter-clockwise, z after\n"
        "    // step 0}: the angle's bit ANGLE_BITS - 2 says whether the quadrant is\n"
        "    // mirrored.\n"
        "    function [ANGLE_BITS-2:0] cordic_fold(input [ANGLE_BITS-2:0] angle);\n"
        "        reg                  mirror;\n"
        "        reg [ANGLE_BITS-3:0] flipped;\n"
        "        reg                  r_zero;\n"
        "        begin\n"
        "            mirror  = angle[ANGLE_BITS-2];\n"
        "            flipped = angle[ANGLE_BITS-3:0] ^ {1'b1, {ANGLE_BITS-3{1'b0}}};\n"
        "            r_zero  = ~mirror & (angle[ANGLE_BITS-3:0] == {ANGLE_BITS-2{1'b0}});\n"
        "            cordic_fold = {~r_zero, (flipped ^ {ANGLE_BITS-2{~mirror}}) + {{ANGLE_BITS-3{1'b0}}, ~mirror}};\n"
        "        end\n"
        "    endfunction\n";
    return text;
}

// The VHDL form of the same tables, for a package: one record a member.
std::string vhdl_block(const std::vector<Member>& members)
{
    std::string text =
        "    -- The engine's tables of each member.  Written by cordic-rtl-constants\n"
        "    -- (rtl/constants.cpp) from the engine's formats: do not edit;\n"
        "    -- regenerate with\n"
        "    --   cmake --build --preset release --target rtl_constants\n"
        "    -- (the members are rtl_members in rtl/CMakeLists.txt).  ctest's\n"
        "    -- rtl_constants_current fails when these lines and the engine differ.\n"
        "    constant CORDIC_MEMBERS : cordic_member_array := (\n";
    char line[200];
    for (size_t k = 0; k < members.size(); ++k) {
        const Member& m = members[k];
        CordicFormat f;
        cordic_format_derive(m.value_bits, m.angle_bits, m.steps, &f);
        std::snprintf(line, sizeof line, "        %zu => (%d, %d, %d, %d, (", k, m.value_bits, m.angle_bits, m.steps,
                      static_cast<int>(f.gain));
        std::string row = line;
        for (int i = 0; i < m.steps; ++i) {
            std::snprintf(line, sizeof line, "%d, ", static_cast<int>(f.arc_tan[i]));
            if (row.size() + std::strlen(line) > 100) {
                text += row.substr(0, row.size() - 1) + "\n";  // without the blank after the comma
                row = "            ";
            }
            row += line;
        }
        text += row + "others => 0))" + (k + 1 < members.size() ? ",\n" : "\n");
    }
    text += "    );\n";
    return text;
}

// `module` with the text between its markers replaced by `block`; false
// (with `problem` set) when the markers are not there once each, in order.
bool replace_block(const std::string& module, const Markers& markers, const std::string& block, std::string& result,
                   std::string& problem)
{
    const std::string& begin_line = markers.begin;
    const std::string& end_line = markers.end;
    const size_t begin = module.find(begin_line);
    const size_t end = module.find(end_line);
    if (begin == std::string::npos || end == std::string::npos || end < begin ||
        module.find(begin_line, begin + 1) != std::string::npos ||
        module.find(end_line, end + 1) != std::string::npos) {
        problem = "no single pair of \"cordic-rtl-constants: begin\" and \"end\" lines";
        return false;
    }
    const size_t inside = begin + begin_line.size();
    result = module.substr(0, inside) + block + module.substr(end);
    return true;
}

// Rewrites the block in the module file `path`; false after printing why.
bool update(const std::string& path, const std::vector<Member>& members)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, path.c_str());
        return false;
    }
    std::string text, problem;
    const bool vhdl = is_vhdl(path);
    if (!replace_block(read.str(), vhdl ? vhdl_markers : verilog_markers,
                       vhdl ? vhdl_block(members) : shared_block(members), text, problem)) {
        std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), problem.c_str());
        return false;
    }
    Output out;
    if (!out.open(path)) {
        std::fprintf(stderr, "%s: %s\n", program, out.problem().c_str());
        return false;
    }
    out.put(text);
    if (!out.commit()) {
        std::fprintf(stderr, "%s: %s\n", program, out.problem().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!open_standard_descriptors()) return 1;
    std::vector<Member> members;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string problem;
        if (arg.rfind("--members=", 0) == 0) {
            if (!parse_members(arg.substr(10), members, problem)) {
                std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
                return 2;
            }
        } else if (arg.empty() || arg[0] == '-') {
            std::fprintf(stderr, "usage: %s --members=W/P/N,... [MODULE.v...]\n", program);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (members.empty()) {
        std::fprintf(stderr, "usage: %s --members=W/P/N,... [MODULE.v...]\n", program);
        return 2;
    }
    if (files.empty()) {
        const std::string block = shared_block(members);
        std::fwrite(block.data(), 1, block.size(), stdout);
        return flush_standard_output(program) ? 0 : 1;
    }
    bool written = true;
    for (const std::string& file : files) written = update(file, members) && written;
    return written ? 0 : 1;
}
