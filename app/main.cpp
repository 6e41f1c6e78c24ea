// cordic-bench: an interactive test bench for the fixed-point CORDIC sine
// and cosine.  Takes no arguments; any given are ignored.
#include <cstdio>
#include <exception>

#include "app/screens.h"
#include "cordic/cordic.h"

int main()
{
    cordic_init();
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
