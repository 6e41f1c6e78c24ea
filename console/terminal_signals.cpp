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
#include <initializer_list>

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
// The leaving bytes are made anew when what they must do changes (the
// terminal's size, the rows drawn on): into the buffer the handlers do not
// read, which then becomes the one they read.
struct LeavingBytes {
    char bytes[320];
    volatile sig_atomic_t length;
};
LeavingBytes leaving[2] = {};
volatile sig_atomic_t leaving_in_use = 0;
// The file status flags of standard output as the program found them, or
// -1.  A program before may have left the terminal non-blocking; the bench
// writes to it blocking, so that a terminal that stops reading makes it
// wait rather than spin, and gives the flags back as it found them.
volatile sig_atomic_t output_flags = -1;

bool armed = false;

long now_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes `bytes` (the leaving bytes, or on a continue the entering ones)
// to `fd` without ever blocking, waiting at most leaving_wait_ms for room.  When the terminal has no room at all, what
// it has not yet taken is the painting of a screen that is about to be left: it is dropped (TCOFLUSH), which makes room
// on a link that is merely full. Output that is stopped stays stopped, and then the bytes are given up.
void write_briefly(int fd, const char* bytes, size_t length)
{
    size_t done = 0;
    bool flushed = false;
    const long deadline = now_ms() + leaving_wait_ms;
    while (done < length) {
        const ssize_t n = write(fd, bytes + done, length - done);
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

// Whether the program's process group is the terminal's foreground one (or
// the terminal does not say).  When it is not (the program was stopped, or
// sent to the background, and a shell has the terminal), the terminal's
// modes and screen are its owner's and are left alone.
bool in_foreground(int fd)
{
    const pid_t group = tcgetpgrp(fd);
    return group < 0 || group == getpgrp();
}

// Standard output blocking (`blocking`) or with the flags it was found
// with.  Only async-signal-safe calls.
void set_output_blocking(bool blocking)
{
    const int flags = output_flags;
    if (flags >= 0 && (flags & O_NONBLOCK)) fcntl(STDOUT_FILENO, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags);
}

// Writes `bytes` to the terminal without ever blocking: on the program's
// own descriptor, or where the terminal could not be opened again (it
// belongs to another user, after su) on standard output, non-blocking for
// the moment.
void write_to_terminal(const char* bytes, size_t length)
{
    if (length == 0) return;
    if (terminal_fd >= 0) {
        write_briefly(terminal_fd, bytes, length);
        return;
    }
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) return;
    fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    write_briefly(STDOUT_FILENO, bytes, length);
    fcntl(STDOUT_FILENO, F_SETFL, flags);
}

// Puts back the modes the terminal had before the program and leaves the
// full-screen state: for a fatal signal, and for a stop.  Only
// async-signal-safe calls.
void leave_terminal()
{
    const int fd = terminal_fd >= 0 ? terminal_fd : STDOUT_FILENO;
    if (in_foreground(fd)) {
        // TCSANOW: the modes change at once, without waiting for output to drain.
        if (modes_saved) tcsetattr(fd, TCSANOW, &original_modes);
        const LeavingBytes& bytes = leaving[leaving_in_use];
        write_to_terminal(bytes.bytes, static_cast<size_t>(bytes.length));
    }
    set_output_blocking(false);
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

// Collects what tputs sends (a capability with its padding expanded) into
// `collect_into`, which has room for `collect_room` bytes.
char* collect_into = nullptr;
size_t collect_room = 0;
size_t collected = 0;

int collect(int c)
{
    if (collected < collect_room) collect_into[collected] = static_cast<char>(c);
    ++collected;
    return c;
}

// Adds `text` (a capability, or one filled in with its parameters) after the
// `length` bytes collected so far, and gives the new length.  A capability
// is taken whole or not at all: one that does not fit is left out.
size_t collect_capability(const char* text, size_t length)
{
    if (!text || text == reinterpret_cast<char*>(-1)) return length;
    collected = length;
    tputs(text, 1, collect);
    return collected <= collect_room ? collected : length;
}

// The capabilities `names` from the terminal description, one after the
// other into `bytes` (`room` of them), and their length.
size_t collect_capabilities(std::initializer_list<const char*> names, char* bytes, size_t room)
{
    collect_into = bytes;
    collect_room = room;
    size_t length = 0;
    for (const char* name : names) length = collect_capability(tigetstr(name), length);
    return length;
}

}  // namespace

void arm_fatal_signals()
{
    if (armed) return;
    modes_saved = tcgetattr(STDOUT_FILENO, &original_modes) == 0;
    terminal_fd = open_terminal_again();
    output_flags = fcntl(STDOUT_FILENO, F_GETFL);
    set_output_blocking(true);

    armed = add_fatal_cleanup(leave_terminal);
}

void prepare_leaving_sequence(int terminal_rows, int shell_row)
{
    LeavingBytes& next = leaving[1 - leaving_in_use];
    // Attributes and colours off, the cursor as normal, the keypad back in
    // its own mode: what endwin leaves.
    size_t length = collect_capabilities({"sgr0", "op", "cnorm", "rmkx"}, next.bytes, sizeof next.bytes);
    // The scroll region the whole terminal again (which also moves the
    // cursor): curses keeps it to the rows it draws on.
    const char* region = tigetstr("csr");
    if (region && region != reinterpret_cast<char*>(-1) && terminal_rows > 0)
        length = collect_capability(tiparm(region, 0, terminal_rows - 1), length);
    // Without an alternate screen, the shell goes on below what was drawn.
    const char* address = tigetstr("cup");
    if (shell_row >= 0 && address && address != reinterpret_cast<char*>(-1)) {
        length =
            collect_capability(tiparm(address, shell_row < terminal_rows ? shell_row : terminal_rows - 1, 0), length);
        if (shell_row >= terminal_rows) length = collect_capability("\r\n", length);
    }
    length = collect_capability(tigetstr("rmcup"), length);
    next.length = static_cast<sig_atomic_t>(length);
    // The bytes are in place before a handler can see them.
    std::atomic_signal_fence(std::memory_order_release);
    leaving_in_use = 1 - leaving_in_use;
}

void disarm_fatal_signals()
{
    remove_fatal_cleanup(leave_terminal);
    armed = false;
    leaving[0].length = 0;
    leaving[1].length = 0;
    modes_saved = 0;
    set_output_blocking(false);
    output_flags = -1;
    const int fd = terminal_fd;
    terminal_fd = -1;
    if (fd >= 0) close(fd);
}

// ------------------------------------------------------ job control, resizes

namespace {

// What the handlers of SIGTSTP and SIGCONT use besides the fatal part's
// modes and descriptor: the modes the program runs in and the bytes that
// enter the full-screen state, written before `job_control_ready` is set.
termios program_modes{};
char entering_bytes[128];
volatile sig_atomic_t entering_length = 0;
volatile sig_atomic_t job_control_ready = 0;

// Whether a resize or a continue came since the program last looked (either
// way the terminal has lost what it showed), and a pipe that wakes a wait
// for keys when one did.  However many come before the program looks, it
// takes the size once, that of that moment: they never pile up behind slow
// output.
volatile sig_atomic_t screen_lost = 0;
// Counts the continues, so that a stop that did not happen is seen: the
// system discards a stop signal's default action in a process group with
// no parent in the session to continue it (an orphaned one).
volatile sig_atomic_t continue_count = 0;
int wake_pipe[2] = {-1, -1};

struct Handled {
    int sig;
    bool caught;
    struct sigaction previous;
};
Handled handled[] = {{SIGWINCH, false, {}}, {SIGTSTP, false, {}}, {SIGCONT, false, {}}};
// Those of the three that the program found blocked (a mask inherited from
// its parent): unblocked while it runs, since a resize or a continue that
// never arrives leaves the screen unpainted; blocked again when it leaves.
sigset_t found_blocked;

void wake()
{
    if (wake_pipe[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
    }
}

extern "C" void note_resize(int)
{
    const int saved_errno = errno;
    screen_lost = 1;
    wake();
    errno = saved_errno;
}

void install(int sig, void (*handler)(int));
extern "C" void continue_after_stop(int);

// Ctrl-Z (or SIGTSTP from elsewhere): the terminal given back as on a way
// out, then the stop itself, by the signal's default action.  Caught at any
// moment, in the middle of a screen update behind slow output too: the
// handler never waits longer than leaving_wait_ms for the terminal.
extern "C" void stop_for_job_control(int)
{
    const int saved_errno = errno;
    if (job_control_ready) leave_terminal();
    const sig_atomic_t continues_before = continue_count;
    raise_with_default_action(SIGTSTP);
    // Continued: SIGCONT's handler has taken the terminal again (it runs
    // before the raise returns).  If the stop was discarded, the terminal
    // is taken again here, as a continue would.
    if (continue_count == continues_before) continue_after_stop(SIGCONT);
    install(SIGTSTP, stop_for_job_control);
    errno = saved_errno;
}

// Every continue, however the program was stopped (Ctrl-Z, or SIGSTOP from
// elsewhere, after which a shell may have put its own modes on the
// terminal): in the foreground, the program's modes and the full-screen
// state at once, so that what a screen update interrupted by the stop still
// sends lands on the bench's screen; then the size is taken again and the
// screen repainted whole, as after a resize.
// The program's modes and the full-screen state, in the foreground.  Only
// async-signal-safe calls.
void enter_terminal()
{
    const int fd = terminal_fd >= 0 ? terminal_fd : STDOUT_FILENO;
    if (job_control_ready) set_output_blocking(true);
    if (job_control_ready && in_foreground(fd)) {
        tcsetattr(fd, TCSANOW, &program_modes);
        write_to_terminal(entering_bytes, static_cast<size_t>(entering_length));
    }
}

extern "C" void continue_after_stop(int)
{
    const int saved_errno = errno;
    enter_terminal();
    screen_lost = 1;
    continue_count = continue_count + 1;
    wake();
    errno = saved_errno;
}

void install(int sig, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // curses' own writes go on undisturbed
    sigaction(sig, &action, nullptr);
}

}  // namespace

void arm_job_control()
{
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    sigset_t ours, mask;
    sigemptyset(&ours);
    sigemptyset(&found_blocked);
    for (const Handled& h : handled) sigaddset(&ours, h.sig);
    if (sigprocmask(SIG_UNBLOCK, &ours, &mask) == 0)
        for (const Handled& h : handled)
            if (sigismember(&mask, h.sig) == 1) sigaddset(&found_blocked, h.sig);
    for (Handled& h : handled) {
        if (h.caught || sigaction(h.sig, nullptr, &h.previous) != 0) continue;
        // A stop that was ignored when the program started (a shell without
        // job control) stays ignored; resizes are always the program's.
        if (h.sig != SIGWINCH && ((h.previous.sa_flags & SA_SIGINFO) || h.previous.sa_handler != SIG_DFL)) continue;
        install(h.sig, h.sig == SIGWINCH ? note_resize : h.sig == SIGTSTP ? stop_for_job_control : continue_after_stop);
        h.caught = true;
    }
}

void prepare_job_control()
{
    job_control_ready = 0;
    if (tcgetattr(STDIN_FILENO, &program_modes) != 0) return;
    // The alternate screen, the keypad in the mode whose sequences terminfo
    // lists, and the cursor as normal: what curses sent when it started.
    const size_t length = collect_capabilities({"smcup", "smkx", "cnorm"}, entering_bytes, sizeof entering_bytes);
    entering_length = static_cast<sig_atomic_t>(length);
    std::atomic_signal_fence(std::memory_order_release);
    job_control_ready = 1;
}

void disarm_job_control()
{
    job_control_ready = 0;
    for (Handled& h : handled) {
        if (h.caught) sigaction(h.sig, &h.previous, nullptr);
        h.caught = false;
    }
    sigprocmask(SIG_BLOCK, &found_blocked, nullptr);
    sigemptyset(&found_blocked);
}

bool take_screen_lost()
{
    // Cleared before the pipe is drained: one that comes after this point
    // is seen again.
    const bool lost = screen_lost != 0;
    screen_lost = 0;
    clear_job_control_wake();
    return lost;
}

bool screen_lost_pending()
{
    return screen_lost != 0;
}

int job_control_wake_fd()
{
    return wake_pipe[0];
}

void clear_job_control_wake()
{
    char bytes[64];
    if (wake_pipe[0] >= 0)
        while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
        }
}

long continues_so_far()
{
    return continue_count;
}

void take_terminal_in_foreground()
{
    enter_terminal();
    screen_lost = 1;
}

bool terminal_in_foreground()
{
    return in_foreground(terminal_fd >= 0 ? terminal_fd : STDOUT_FILENO);
}
