// A slow terminal for the end-to-end tests, preloaded into the program
// (LD_PRELOAD): each write to standard output first waits for the harness's
// leave, one byte read from the descriptor named by CORDIC_TEST_WRITE_GATE.
// The harness then decides how far the program gets: it can hold a
// statistics run after a given number of dots, or a timing between its two
// measurements, and land a fault there.
//
// Only standard output is held: what the program writes on a descriptor of
// its own (the signal handlers' leaving bytes) or to standard error passes.
// When the harness closes its end the gate stays open for good.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

int gate_fd = -1;

WriteFunction next_write()
{
    static WriteFunction next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    return next;
}

[[gnu::constructor]] void open_gate()
{
    if (const char* text = std::getenv("CORDIC_TEST_WRITE_GATE")) gate_fd = std::atoi(text);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t length)
{
    if (fd == STDOUT_FILENO && gate_fd >= 0) {
        char leave = 0;
        const ssize_t n = read(gate_fd, &leave, 1);
        if (n < 0 && errno == EINTR) return -1;  // as a blocked write interrupted by a signal
        if (n == 0) gate_fd = -1;                // the harness has gone: open for good
    }
    return next_write()(fd, bytes, length);
}
