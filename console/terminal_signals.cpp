// The handlers of the fatal signals: the terminal given back from the
// handler itself, then death by the same signal.  See terminal_signals.h.
#include "console/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <curses.h>
#include <term.h>

namespace {

// How long a handler waits for a terminal that has stopped taking output
// (XOFF, a stalled link) to take the leaving bytes.  The modes are put back
// before this wait, and the program ends within it and a few milliseconds.
constexpr long leaving_wait_ms = 50;

// What the handler uses, written before the handlers are installed (or, for
// the leaving bytes, before their length is set) and only read by them.
termios original_modes{};
volatile sig_atomic_t modes_saved = 0;
// A descriptor of our own on the terminal, opened non-blocking.  Setting
// O_NONBLOCK on standard output instead would change the file description
// that the shell shares, and leave it non-blocking after the program.
volatile sig_atomic_t terminal_fd = -1;
char leaving_bytes[256];
volatile sig_atomic_t leaving_length = 0;

// The signals caught, with what was installed for them before.
int caught_signals[NSIG];
struct sigaction previous_actions[NSIG];
int caught_count = 0;

// Room for the handlers to run on when the fault was the stack running out.
alignas(16) char handler_stack[64 * 1024];

long now_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes the leaving bytes without ever blocking, waiting at most
// leaving_wait_ms for room.  When the terminal has no room at all, what it
// has not yet taken is the painting of a screen that is about to be left:
// it is dropped (TCOFLUSH), which makes room on a link that is merely full.
// Output that is stopped stays stopped, and then the bytes are given up.
void write_leaving_bytes(int fd)
{
    const auto length = static_cast<size_t>(leaving_length);
    size_t done = 0;
    bool flushed = false;
    const long deadline = now_ms() + leaving_wait_ms;
    while (done < length) {
        const ssize_t n = write(fd, leaving_bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;  // EIO: the terminal is gone
        if (done == 0 && !flushed) {
            tcflush(fd, TCOFLUSH);
            flushed = true;
            continue;
        }
        const long left = deadline - now_ms();
        if (left <= 0) return;
        pollfd room{fd, POLLOUT, 0};
        poll(&room, 1, static_cast<int>(left));
    }
}

// Gives the terminal back and ends the process by `sig`.  Only
// async-signal-safe calls; every other signal is blocked meanwhile.
extern "C" void end_by_fatal_signal(int sig)
{
    const int fd = terminal_fd;
    // TCSANOW: the modes change at once, without waiting for output to drain.
    if (modes_saved) tcsetattr(fd >= 0 ? fd : STDOUT_FILENO, TCSANOW, &original_modes);
    if (fd >= 0 && leaving_length > 0) write_leaving_bytes(fd);

    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(sig, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the default action of each signal caught ends the process
}

// Every signal whose default action ends the process.  Job control (TSTP,
// TTIN, TTOU, CONT) and WINCH, CHLD and URG, whose default is to stop,
// continue or ignore, are no way out; KILL and STOP cannot be caught.
constexpr int fixed_fatal_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void catch_signal(int sig, const struct sigaction& action)
{
    struct sigaction before {};
    if (sigaction(sig, nullptr, &before) != 0) return;
    // Ignored when the program started (nohup, a background job), or
    // handled already by something else (a profiler's SIGPROF, a
    // sanitizer's SIGSEGV): left as it is.
    if ((before.sa_flags & SA_SIGINFO) || before.sa_handler != SIG_DFL) return;
    if (sigaction(sig, &action, nullptr) != 0) return;
    caught_signals[caught_count] = sig;
    previous_actions[caught_count] = before;
    ++caught_count;
}

// A second descriptor on the terminal of standard output, with its own file
// description; -1 if there is none.
int open_terminal_again()
{
    constexpr int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    char path[256];
    if (ttyname_r(STDOUT_FILENO, path, sizeof path) == 0) {
        const int fd = open(path, flags);
        if (fd >= 0) return fd;
    }
    const int fd = open("/proc/self/fd/1", flags);
    if (fd >= 0 && !isatty(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Collects what tputs sends (the capability with its padding expanded).
size_t collected = 0;
bool overflowed = false;

int collect(int c)
{
    if (collected < sizeof leaving_bytes)
        leaving_bytes[collected++] = static_cast<char>(c);
    else
        overflowed = true;
    return c;
}

}  // namespace

void arm_fatal_signals()
{
    if (caught_count > 0) return;
    modes_saved = tcgetattr(STDOUT_FILENO, &original_modes) == 0;
    terminal_fd = open_terminal_again();

    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own{};
        own.ss_sp = handler_stack;
        own.ss_size = sizeof handler_stack;
        sigaltstack(&own, nullptr);
    }

    struct sigaction action {};
    action.sa_handler = end_by_fatal_signal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (const int sig : fixed_fatal_signals) catch_signal(sig, action);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) catch_signal(sig, action);
}

void prepare_leaving_sequence()
{
    leaving_length = 0;
    collected = 0;
    // Attributes and colours off, the cursor as normal, the keypad back in
    // its own mode, and the alternate screen left: what endwin leaves.
    for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
        const char* text = tigetstr(name);
        if (!text || text == reinterpret_cast<char*>(-1)) continue;
        const size_t before = collected;
        overflowed = false;
        tputs(text, 1, collect);
        if (overflowed) collected = before;  // a capability is sent whole or not at all
    }
    // The bytes are in place before a handler can see their length.
    std::atomic_signal_fence(std::memory_order_release);
    leaving_length = static_cast<sig_atomic_t>(collected);
}

void disarm_fatal_signals()
{
    for (int i = caught_count; i-- > 0;) sigaction(caught_signals[i], &previous_actions[i], nullptr);
    caught_count = 0;
    leaving_length = 0;
    modes_saved = 0;
    const int fd = terminal_fd;
    terminal_fd = -1;
    if (fd >= 0) close(fd);
}
