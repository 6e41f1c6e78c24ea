// cordic-rtl-constants: writes the block that the RTL modules share, the
// engine's tables (the gain and the fourteen arctangents) as Verilog
// constants and the fold into the first quadrant, from cordic_init itself,
// so that the hardware turns by exactly the numbers the engine does.  The
// block goes between the lines "// cordic-rtl-constants: begin" and
// "// cordic-rtl-constants: end" of each module file named, which is
// rewritten whole under a temporary name and renamed into place (a failed
// write keeps the file as it was); with no file named it goes to standard
// output.  ctest checks that the committed modules hold what this writes.
//
// Exit status: 0 written, 1 a file or standard output not written (the
// reason on standard error), 2 wrong use.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "support/output.h"
#include "support/standard_streams.h"

namespace {

const char program[] = "cordic-rtl-constants";
const std::string begin_line = "    // cordic-rtl-constants: begin\n";
const std::string end_line = "    // cordic-rtl-constants: end\n";

// The lines between the markers, indented for a module body.
std::string shared_block()
{
    const CordicTables& t = cordic_tables;
    std::string text =
        "    // The engine's tables and the fold, shared by cordic_pipelined and\n"
        "    // cordic_iterative.  Written by cordic-rtl-constants (rtl/constants.cpp)\n"
        "    // from cordic_init's tables: do not edit; regenerate with\n"
        "    //   cmake --build --preset release --target rtl_constants\n"
        "    // ctest's rtl_constants_current fails when these lines and the engine\n"
        "    // differ.\n"
        "\n"
        "    // Rotation steps.\n";
    char line[160];
    std::snprintf(line, sizeof line, "    localparam CORDIC_STEPS = %d;\n", cordic_steps);
    text += line;
    std::snprintf(line, sizeof line,
                  "    // `one` (16384) over the magnification of the %d steps: the start of x.\n"
                  "    localparam [15:0] CORDIC_GAIN = 16'd%d;\n",
                  cordic_steps, t.gain);
    text += line;
    text +=
        "    // arctan(2^-i) in angle units (65,536 to the turn), step i in bits\n"
        "    // [16*i+15:16*i].\n"
        "    localparam [16*CORDIC_STEPS-1:0] CORDIC_ARC_TAN = {\n";
    for (int i = cordic_steps - 1; i >= 0; --i) {
        std::snprintf(line, sizeof line, "        16'd%d%s  // step %d\n", t.arc_tan[i], i > 0 ? "," : " ", i);
        text += line;
    }
    text +=
        "    };\n"
        "\n"
        "    // The fold into the first quadrant and step 0.  The top two bits of\n"
        "    // the angle are the quadrant; quadrants 1 and 3 are mirrored,\n"
        "    // r = 16384 - low, the others keep r = low (low: the angle's 14 low\n"
        "    // bits).  Step 0 turns by a0 = 8192 (an eighth of a turn) towards r\n"
        "    // from z = -r, so z after it is 8192 - r, within -8192..8191; in 14\n"
        "    // bits that is low - 8192 (low with bit 13 flipped) for a mirrored\n"
        "    // quadrant and its negation otherwise, and the negation of -8192 wraps\n"
        "    // to -8192, which is exactly the engine's clockwise turn at r = 0.\n"
        "    // Step 0 turns counter-clockwise (y becomes +gain) unless r = 0.\n"
        "    //\n"
        "    // cordic_fold(angle[14:0]) is {counter-clockwise, z after step 0 in 14\n"
        "    // bits}: bit 14 of the angle says whether the quadrant is mirrored.\n"
        "    function [14:0] cordic_fold(input [14:0] angle);\n"
        "        reg        mirror;\n"
        "        reg [13:0] flipped;\n"
        "        reg        r_zero;\n"
        "        begin\n"
        "            mirror  = angle[14];\n"
        "            flipped = angle[13:0] ^ 14'h2000;\n"
        "            r_zero  = ~mirror & (angle[13:0] == 14'd0);\n"
        "            cordic_fold = {~r_zero, (flipped ^ {14{~mirror}}) + {13'd0, ~mirror}};\n"
        "        end\n"
        "    endfunction\n";
    return text;
}

// `module` with the text between its markers replaced by `block`; false
// (with `problem` set) when the markers are not there once each, in order.
bool replace_block(const std::string& module, const std::string& block, std::string& result, std::string& problem)
{
    const size_t begin = module.find(begin_line);
    const size_t end = module.find(end_line);
    if (begin == std::string::npos || end == std::string::npos || end < begin ||
        module.find(begin_line, begin + 1) != std::string::npos ||
        module.find(end_line, end + 1) != std::string::npos) {
        problem = "no single pair of \"// cordic-rtl-constants: begin\" and \"end\" lines";
        return false;
    }
    const size_t inside = begin + begin_line.size();
    result = module.substr(0, inside) + block + module.substr(end);
    return true;
}

// Rewrites the block in the module file `path`; false after printing why.
bool update(const std::string& path, const std::string& block)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, path.c_str());
        return false;
    }
    std::string text, problem;
    if (!replace_block(read.str(), block, text, problem)) {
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
    const std::vector<std::string> files(argv + 1, argv + argc);
    for (const std::string& file : files) {
        if (file.empty() || file[0] == '-') {
            std::fprintf(stderr, "usage: %s [MODULE.v...]\n", program);
            return 2;
        }
    }
    cordic_init();
    const std::string block = shared_block();
    if (files.empty()) {
        std::fwrite(block.data(), 1, block.size(), stdout);
        return flush_standard_output(program) ? 0 : 1;
    }
    bool written = true;
    for (const std::string& file : files) written = update(file, block) && written;
    return written ? 0 : 1;
}
