// cordic-rtl-constants: writes rtl/cordic_constants.vh, the engine's tables
// (the gain and the fourteen arctangents) as Verilog constants for the RTL
// modules, from cordic_init itself, so that the hardware turns by exactly the
// numbers the engine does.  With a file name it writes there; without, to
// standard output.  ctest checks that the committed file is what this writes.
#include <cstdio>

#include "cordic/cordic.h"

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: cordic-rtl-constants [FILE]\n");
        return 2;
    }
    std::FILE* out = argc == 2 ? std::fopen(argv[1], "w") : stdout;
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    cordic_init();
    const CordicTables& t = cordic_tables;
    std::fprintf(out,
                 "// The engine's tables as Verilog constants, included inside the bodies of\n"
                 "// cordic_pipelined and cordic_iterative.  Written by cordic-rtl-constants\n"
                 "// (rtl/constants.cpp) from cordic_init's tables: do not edit; regenerate with\n"
                 "//   cmake --build --preset release --target rtl_constants\n"
                 "// ctest's rtl_constants_current fails when this file and the engine differ.\n"
                 "\n"
                 "// Rotation steps.\n"
                 "localparam CORDIC_STEPS = %d;\n"
                 "// `one` (16384) over the magnification of the %d steps: the start of x.\n"
                 "localparam [15:0] CORDIC_GAIN = 16'd%d;\n"
                 "// arctan(2^-i) in angle units (65,536 to the turn), step i in bits\n"
                 "// [16*i+15:16*i].\n"
                 "localparam [16*CORDIC_STEPS-1:0] CORDIC_ARC_TAN = {\n",
                 cordic_steps, cordic_steps, t.gain);
    for (int i = cordic_steps - 1; i >= 0; --i)
        std::fprintf(out, "    16'd%d%s  // step %d\n", t.arc_tan[i], i > 0 ? "," : " ", i);
    std::fprintf(out, "};\n");
    const bool written = std::ferror(out) == 0;
    if ((out != stdout && std::fclose(out) != 0) || !written) {
        std::fprintf(stderr, "cordic-rtl-constants: cannot write %s\n", argc == 2 ? argv[1] : "standard output");
        return 1;
    }
    return 0;
}
