// The fatal signals' clean-up for the terminal: given back from the signal
// handler itself (support/fatal_signals.h runs it, then the process dies by
// the same signal).  See terminal_signals.h.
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

#include "support/fatal_signals.h"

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

bool armed = false;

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

// Gives the terminal back, from the fatal signal's handler.  Only
// async-signal-safe calls; every other signal is blocked meanwhile.
void give_terminal_back()
{
    const int fd = terminal_fd;
    // TCSANOW: the modes change at once, without waiting for output to drain.
    if (modes_saved) tcsetattr(fd >= 0 ? fd : STDOUT_FILENO, TCSANOW, &original_modes);
    if (fd >= 0 && leaving_length > 0) write_leaving_bytes(fd);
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
    if (armed) return;
    modes_saved = tcgetattr(STDOUT_FILENO, &original_modes) == 0;
    terminal_fd = open_terminal_again();

    armed = add_fatal_cleanup(give_terminal_back);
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
    remove_fatal_cleanup(give_terminal_back);
    armed = false;
    leaving_length = 0;
    modes_saved = 0;
    const int fd = terminal_fd;
    terminal_fd = -1;
    if (fd >= 0) close(fd);
}
