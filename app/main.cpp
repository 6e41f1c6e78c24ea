// cordic-bench: an interactive test bench for the fixed-point CORDIC sine
// and cosine.  This file owns the command line: it takes no arguments but
// -h or --help and --version, which print and exit before the terminal is
// touched; any other is refused with the reason and the usage (status 2).
// Then it hands the terminal to the console and runs the menu.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/screens.h"
#include "cordic/cordic.h"
#include "support/shown_text.h"
#include "support/standard_streams.h"

namespace {

constexpr const char* usage_line = "Usage: cordic-bench [-h | --help | --version]\n";

// The help, its last sentence about the menu from the menu's own table.
std::string help_text()
{
    return std::string(usage_line) +
           "An interactive test bench, on an 80x25 text screen, for the 14-step\n"
           "fixed-point CORDIC sine and cosine: one angle against the math library in\n"
           "degrees or CORDIC units, the differences for 0 to 89 degrees, the worst and\n"
           "average error over the first quadrant, and a fixed-point hexagon timed\n"
           "against a floating-point one.  " +
           menu_keys_sentence() +
           "\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}

// Refuses `argument` on one line, control codes (C1 too) shown as \xNN so
// that none reaches the terminal as such, then the usage.  Returns status 2.
int refuse(const char* argument)
{
    std::fputs(argument[0] == '-' ? "cordic-bench: unknown option '" : "cordic-bench: unexpected argument '", stderr);
    std::fputs(shown_text(argument).c_str(), stderr);
    std::fputs("'\n", stderr);
    std::fputs(usage_line, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    cordic_init();
    if (!open_standard_descriptors()) return 1;
    for (int i = 1; i < argc; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        if (help || std::strcmp(argv[i], "--version") == 0) {
            std::fputs(help ? help_text().c_str() : "cordic-bench " CORDIC_VERSION "\n", stdout);
            return flush_standard_output("cordic-bench") ? 0 : 1;
        }
        return refuse(argv[i]);
    }
    if (const char* problem = console_open()) {
        std::fprintf(stderr, "cordic-bench: %s\n", problem);
        return 1;
    }
    try {
        const int status = run_bench();
        console_close();
        return status;
    } catch (const std::exception& e) {
        console_close();
        std::fprintf(stderr, "cordic-bench: %s\n", e.what());
    } catch (...) {
        console_close();
        std::fprintf(stderr, "cordic-bench: unexpected failure\n");
    }
    return 1;
}
