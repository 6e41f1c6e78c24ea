// A slow terminal for the end-to-end tests, preloaded into the program
// (LD_PRELOAD): each write to standard output first waits for the harness's
// leave, one byte read from the descriptor named by CORDIC_TEST_WRITE_GATE.
// The harness then decides how far the program gets: it can hold a
// statistics run after a given number of dots, or a timing between its two
// measurements, and land a fault there.  A leave may also be a fault of the
// program's own, made inside that write: a crash in the middle of output.
//
// Only standard output is held: what the program writes on a descriptor of
// its own (the signal handlers' leaving bytes) or to standard error passes.
// When the harness closes its end the gate stays open for good.
#include <dlfcn.h>
#include <sys/mman.h>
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

volatile bool deeper = true;

// Recursion that the compiler can neither drop nor turn into a loop, until
// the stack runs out.
[[gnu::noinline]] int use_up_stack(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return deeper ? use_up_stack(depth + 1) + frame[0] : 0;
}

// The faults a leave can ask for (the letters of PtyTerminal::WriteFault).
void make_fault(char fault)
{
    switch (fault) {
        case 'S': {  // SIGSEGV: a store through a null pointer
            volatile int* volatile nowhere = nullptr;
            *nowhere = 1;
            break;
        }
        case 'O':  // SIGSEGV: the stack overflows
            use_up_stack(0);
            break;
        case 'B': {  // SIGBUS: a store into a mapped file beyond its end
            const int file = memfd_create("cordic-empty", 0);
            auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0));
            if (page != MAP_FAILED) page[0] = 1;
            break;
        }
        case 'A':  // SIGABRT
            std::abort();
#if defined(__x86_64__) || defined(__i386__)
        case 'F': {  // SIGFPE: an integer division by zero
            volatile int one = 1;
            volatile int zero = 0;
            volatile int quotient = one / zero;
            (void)quotient;
            break;
        }
        case 'I':  // SIGILL: an undefined instruction
            __builtin_trap();
#endif
        default:
            break;
    }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t length)
{
    if (fd == STDOUT_FILENO && gate_fd >= 0) {
        char leave = 0;
        const ssize_t n = read(gate_fd, &leave, 1);
        if (n < 0 && errno == EINTR) return -1;  // as a blocked write interrupted by a signal
        if (n == 0) gate_fd = -1;                // the harness has gone: open for good
        if (n == 1) make_fault(leave);
    }
    return next_write()(fd, bytes, length);
}
