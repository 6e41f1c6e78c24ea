/*
 * Runs a program on a pseudo-terminal and plays the terminal at its other end. What the program
 * writes goes into a libvterm screen that tests read by cell, row or cursor; keys and the
 * emulator's own replies go back through one queue. After start(), only pump() reads the program's
 * output, so the screen moves on just while a test is in one of the waits built on wait_until().
 * Whether the program is idle, blocked, computing or stopped is read from /proc. With job control
 * child_ is a keeper process and program_ the job under it; otherwise both are the same process.
 */
#include "tests/e2e/pty_terminal.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/utf8.h"

namespace {

// The descriptor on which a paced program finds its write gate.
constexpr int gate_fd_in_program = 100;

// Blank cells at the end of a row carry no meaning, so row() and wait_for_row() both compare
// without them: "ab  " becomes "ab", and a row of blanks becomes "".
std::string rstrip(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The shell of Options::job_control, in the child on the terminal: the
// program runs as a job of its own process group in the foreground, as a
// shell with job control runs it.  When the job stops, the keeper takes the
// terminal back and puts `shell_modes` on it; on 'f' from `commands` it
// gives the terminal to the job again and continues it ("fg"); on 'b' it
// only continues it ("bg"), on 'g' it only gives it the terminal (the "fg"
// of a job that runs).  It ends as
// the job ends, by the same exit code or signal.  The job's pid goes to
// `report` first.
[[noreturn]] void keep_job(char* const* argv, char* const* envp, int report, int commands, const termios& shell_modes)
{
    // As a shell: the terminal's signals are the job's, and the keeper may
    // change the terminal while the job has it.
    for (const int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) signal(sig, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
        // The new group starts in the background, where tcsetpgrp() would stop it by SIGTTOU. That
        // signal is still ignored here, as inherited from the keeper, so the defaults may come
        // back only after this. They must come back before execve(), which keeps ignored signals
        // ignored.
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        for (const int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) signal(sig, SIG_DFL);
        execve(argv[0], argv, envp);
        _exit(127);
    }
    // Done on both sides of the fork because either process may run first: the job must not reach
    // the terminal from the background, and the pid reported below must already lead its group.
    // The second call changes nothing.
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    [[maybe_unused]] const ssize_t reported = write(report, &job, sizeof job);
    close(report);
    for (;;) {
        int status = 0;
        // WNOHANG keeps the loop free to look at `commands` too; the 2 ms poll below sets its
        // pace. WUNTRACED makes a stop show up here as well as an end.
        if (waitpid(job, &status, WUNTRACED | WNOHANG) == job) {
            if (WIFSTOPPED(status)) {
                // The keeper is in the background at this moment and may do this only because it
                // ignores SIGTTOU. stopped() looks for both the group and the modes, so it turns
                // true only once both calls are done.
                tcsetpgrp(STDIN_FILENO, getpgrp());
                tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
            } else if (WIFEXITED(status)) {
                _exit(WEXITSTATUS(status));
            } else if (WIFSIGNALED(status)) {
                const int sig = WTERMSIG(status);
                // To die of the same signal the keeper needs its default action, since it ignores
                // SIGINT and SIGQUIT itself, and needs it unblocked. Should raise() return all the
                // same, the exit code follows the shells' habit: signal 2 gives 130.
                signal(sig, SIG_DFL);
                sigset_t only;
                sigemptyset(&only);
                sigaddset(&only, sig);
                sigprocmask(SIG_UNBLOCK, &only, nullptr);
                raise(sig);
                _exit(128 + sig);
            }
        }
        pollfd command{commands, POLLIN, 0};
        if (poll(&command, 1, 2) > 0) {
            char c = 0;
            if (read(commands, &c, 1) == 1) {
                // The terminal is handed over before the job is continued, so that a job brought
                // to the foreground does not wake in the background and stop again at its first
                // read.
                if (c == 'f' || c == 'g') tcsetpgrp(STDIN_FILENO, job);
                // The negative pid addresses the job's whole process group, as a shell does.
                if (c == 'f' || c == 'b') kill(-job, SIGCONT);
            }
        }
    }
}

}  // namespace

PtyTerminal::PtyTerminal() : PtyTerminal(Options{}) {}

// The emulator exists before any program does, so a test can set up or read the screen at once;
// keys sent before start() stay in the queue.
PtyTerminal::PtyTerminal(Options options) : options_(std::move(options))
{
    vt_ = vterm_new(options_.rows, options_.columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &PtyTerminal::queue_for_program, this);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm's screen layer keeps a separate alternate screen only when asked. Without it, what
    // a program drew there would still be seen after it had left it.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal()
{
    // The pid must be positive, as kill() takes 0 and -1 for whole sets of processes, and not yet
    // reaped, as the kernel may have given the number to another process.
    if (child_ > 0 && !reaped_) {
        // The job goes first: SIGKILL on the keeper alone would leave the job running.
        if (program_ != child_) kill(program_, SIGKILL);
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (command_ >= 0) close(command_);
    if (master_ >= 0) close(master_);
    if (gate_ >= 0) close(gate_);
    if (gate_peer_ >= 0) close(gate_peer_);
    vterm_free(vt_);
}

// Key bytes and terminal replies are queued and written as the terminal
// takes them: a blocking write could wait for ever on a program that is
// itself waiting to write its output.
void PtyTerminal::queue_for_program(const char* bytes, size_t length, void* self)
{
    // The emulator's callback is a plain function, so the object comes back through the pointer
    // given to vterm_output_set_callback().
    auto* term = static_cast<PtyTerminal*>(self);
    term->pending_input_.append(bytes, length);
    term->flush_input();
}

// Writes what the terminal takes now and keeps the rest in order: if 3 of 5 bytes go, the last 2
// stay at the front for the next pump(). Without a master, before start() or after hang_up(), the
// queue is left alone.
void PtyTerminal::flush_input()
{
    while (!pending_input_.empty() && master_ >= 0) {
        const ssize_t n = write(master_, pending_input_.data(), pending_input_.size());
        if (n <= 0) return;  // EAGAIN: the terminal's input is full for now
        pending_input_.erase(0, static_cast<size_t>(n));
    }
}

// An empty `program` means the bench. The environment is built from nothing: PATH, the options'
// variables and the sanitizers' settings are what is passed on. Missing system resources throw,
// but a program that cannot be executed shows up only later, as exit code 127.
void PtyTerminal::start(const std::string& program, const std::vector<std::string>& arguments)
{
    const std::string path = program.empty() ? std::string(CORDIC_BENCH_PATH) : program;
    std::vector<std::string> argv_text{path};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env_text{"PATH=/usr/bin:/bin"};
    // An empty value leaves the variable unset rather than set to nothing.
    for (const auto& [name, value] : options_.environment)
        if (!value.empty()) env_text.push_back(name + "=" + value);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        bool given = false;
        // A name listed with an empty value counts as given too, so a test can keep a sanitizer
        // variable of its own environment from being passed on.
        for (const auto& entry : options_.environment) given = given || entry.first == name;
        if (const char* value = std::getenv(name); value && !given) env_text.push_back(std::string(name) + "=" + value);
    }
    if (options_.paced_output) {
        // The gate loads ahead of the sanitizers' runtime, which refuses to
        // start behind another library unless told not to.
        env_text.push_back("LD_PRELOAD=" CORDIC_WRITE_GATE_PATH);
        env_text.push_back("CORDIC_TEST_WRITE_GATE=" + std::to_string(gate_fd_in_program));
        bool found = false;
        for (std::string& entry : env_text)
            if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
                // Added to the existing entry, with the colon that separates sanitizer options,
                // because two entries of one name would leave it open which is read:
                // "ASAN_OPTIONS=a=1" becomes "ASAN_OPTIONS=a=1:verify_asan_link_order=0".
                entry += ":verify_asan_link_order=0";
                found = true;
            }
        if (!found) env_text.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        int pair[2];
        // A byte stream, so the count of unread bytes is the count of leaves. Both ends close on
        // exec; the program keeps only the copy that dup2() makes in the child.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            throw std::runtime_error("socketpair failed");
        gate_ = pair[0];
        gate_peer_ = pair[1];
        gate_flowing_ = true;
        // Filled before the fork, so the program's first writes find leaves waiting.
        top_up_leaves();
    }
    std::vector<char*> argv;
    // The pointers lead into argv_text and, below, env_text, so neither may grow or change from
    // here until execve().
    for (auto& s : argv_text) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);

    const std::string error_path = options_.stderr_path;
    const long address_space_limit = options_.address_space_limit;
    const bool nonblocking = options_.nonblocking;
    const bool input_elsewhere = options_.input_on_another_terminal;
    // Only root can change user; for anyone else the option has no effect and the program runs as
    // the tester.
    const bool another_user = options_.as_another_user && geteuid() == 0;
    winsize size{};
    // The size told to the program may differ from the emulator's: window_rows of 0 or less means
    // the same as rows, and likewise for the columns.
    size.ws_row = static_cast<unsigned short>(options_.window_rows > 0 ? options_.window_rows : options_.rows);
    size.ws_col = static_cast<unsigned short>(options_.window_columns > 0 ? options_.window_columns : options_.columns);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    // The name is kept because the parent closes its slave descriptor below; later looks at the
    // terminal open it again by name.
    slave_name_ = ttyname(slave) ? ttyname(slave) : "";
    // Taken before the fork, while no program can have changed the modes yet.
    tcgetattr(slave, &initial_modes_);
    // The keeper's line modes: the terminal's first ones but for ECHOCTL, so
    // that whose modes the terminal has can be told.
    shell_modes_ = initial_modes_;
    // Flipped rather than cleared, so the two sets differ whichever way the flag stood at first.
    shell_modes_.c_lflag ^= ECHOCTL;
    const bool job_control = options_.job_control;
    int report[2] = {-1, -1};
    int commands[2] = {-1, -1};
    if (job_control && (pipe2(report, O_CLOEXEC) != 0 || pipe2(commands, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe failed");
    const termios shell_modes = shell_modes_;
    child_ = fork();
    if (child_ < 0) {
        close(slave);
        close(master_);
        master_ = -1;
        throw std::runtime_error("fork failed");
    }
    if (child_ == 0) {
        close(master_);
        // Starts a new session with the slave as controlling terminal and as standard input,
        // output and error. SIGWINCH, SIGHUP and foreground groups depend on this.
        login_tty(slave);
        if (gate_peer_ >= 0) dup2(gate_peer_, gate_fd_in_program);  // without close-on-exec
        if (!error_path.empty()) {
            const int error_file = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (error_file >= 0) dup2(error_file, STDERR_FILENO);
        }
        // The flag belongs to the open terminal that login_tty() put on all three descriptors, so
        // standard input becomes non-blocking with it. Standard error does too, unless it was sent
        // to a file above.
        if (nonblocking) fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
        int other_master = -1;
        int other_slave = -1;
        // other_master stays open in the child: with it closed, the program's input would read as
        // hung up.
        if (input_elsewhere && openpty(&other_master, &other_slave, nullptr, nullptr, nullptr) == 0)
            dup2(other_slave, STDIN_FILENO);
        constexpr uid_t nobody = 65534;
        // The user goes last, as without root the groups can no longer be changed. Exit code 126
        // tells this failure from the 127 of a failed execve().
        if (another_user && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(126);
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT in a test leaves no core file
        if (address_space_limit > 0) {
            // The hard limit is set with the soft one, so an unprivileged program cannot raise it
            // again.
            const rlimit limit{static_cast<rlim_t>(address_space_limit), static_cast<rlim_t>(address_space_limit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (job_control) keep_job(argv.data(), envp.data(), report[1], commands[0], shell_modes);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a slave open, the master would never report that the program had
    // closed the terminal.
    close(slave);
    program_ = child_;
    if (job_control) {
        // With the parent's copy closed, a keeper that dies before reporting wakes the poll below
        // at once instead of after its 10 seconds.
        close(report[1]);
        close(commands[0]);
        command_ = commands[1];
        pollfd reported{report[0], POLLIN, 0};
        pid_t job = -1;
        if (poll(&reported, 1, 10000) > 0 && read(report[0], &job, sizeof job) == sizeof job) program_ = job;
        close(report[0]);
        if (program_ == child_) throw std::runtime_error("the job did not start");
    }
    // pump() reads until nothing is left and flush_input() writes until nothing fits; on a
    // blocking master either would hang the test.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// Goes through the emulator, so that keys are encoded for the modes the program has set. Enter,
// Escape and Backspace are sent as named keys, every other character as itself.
void PtyTerminal::type(std::string_view text)
{
    for (const char32_t c : decode_utf8(text)) {
        switch (c) {
            case U'\r':
                key(VTERM_KEY_ENTER);
                break;
            case U'\x1b':
                key(VTERM_KEY_ESCAPE);
                break;
            case U'\b':
                key(VTERM_KEY_BACKSPACE);
                break;
            default:
                vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
        }
    }
}

void PtyTerminal::key(VTermKey key, VTermModifier modifiers)
{
    vterm_keyboard_key(vt_, key, modifiers);
}

void PtyTerminal::function_key(int n)
{
    key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)));
}

// The emulator turns the lower-case letter into its control code: 's' (0x73) is sent as 0x13.
void PtyTerminal::control(char letter)
{
    vterm_keyboard_unichar(vt_, static_cast<uint32_t>(letter), VTERM_MOD_CTRL);
}

// Bypasses the emulator's key encoding but joins the same queue, so raw bytes and typed keys
// arrive in the order of the calls.
void PtyTerminal::send_raw(std::string_view bytes)
{
    queue_for_program(bytes.data(), bytes.size(), this);
}

// Changes the emulator's screen alone: the program does not learn of it and output() does not show
// it. If the bytes ask for a reply, though, that reply goes to the program.
void PtyTerminal::scribble(std::string_view bytes)
{
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

VTermScreenCell PtyTerminal::cell(int column, int row) const
{
    VTermScreenCell cell{};
    // Tests count columns and rows from 1, column first; libvterm counts from 0, row first. Column
    // 26, row 1 is {0, 25}.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
}

std::string PtyTerminal::text_at(int column, int row, int length) const
{
    std::string text;
    // `length` counts cells, not bytes, and is cut off at the right edge: on 80 columns, 30 cells
    // from column 60 give 21.
    for (int c = column; c < column + length && c <= options_.columns; ++c) {
        const VTermScreenCell cell = this->cell(c, row);
        if (cell.chars[0] == 0) {
            text += ' ';
            continue;
        }
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k) append_utf8(text, cell.chars[k]);
    }
    return text;
}

std::string PtyTerminal::row(int row) const
{
    return rstrip(text_at(1, row, options_.columns));
}

std::pair<int, int> PtyTerminal::cursor() const
{
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
}

std::string PtyTerminal::dump() const
{
    std::string text = "screen:\n";
    for (int r = 1; r <= options_.rows; ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", r);
        text += number + row(r) + "\n";
    }
    const auto [column, row] = cursor();
    text += "cursor at column " + std::to_string(column) + ", row " + std::to_string(row) + "\n";
    return text;
}

// One turn of the terminal: send what is queued, wait up to timeout_ms for something to happen,
// then take in all output there is. With 0 it only looks.
void PtyTerminal::pump(int timeout_ms)
{
    top_up_leaves();
    if (master_ < 0) return;
    flush_input();
    // Room for input is asked about only while keys are queued; a terminal nearly always has room,
    // and the poll would otherwise return at once and make every wait a busy loop.
    pollfd fd{master_, static_cast<short>(POLLIN | (pending_input_.empty() ? 0 : POLLOUT)), 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return;
    flush_input();
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: all read; EIO: the program has closed the terminal
        output_.append(buffer, static_cast<size_t>(n));
        // Parsing can call queue_for_program() from inside, when the program has asked the
        // terminal something, so replies leave in the middle of this loop.
        vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    }
    vterm_screen_flush_damage(screen_);
}

bool PtyTerminal::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump(0);
        // Checked after a pump and before the clock, so the condition is tested at least once even
        // with a timeout of zero.
        if (done()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Slices of at most 20 ms, because a condition such as the program's exit or its state in
        // /proc may change without any output to end the poll.
        pump(static_cast<int>(std::min<long>(left.count(), 20)));
    }
}

bool PtyTerminal::wait_for_text(int column, int row, std::string_view text, std::chrono::milliseconds timeout)
{
    // Counted in characters, one to a cell: "└──" is 9 bytes but 3 cells.
    const int length = static_cast<int>(decode_utf8(text).size());
    return wait_until([&] { return text_at(column, row, length) == text; }, timeout);
}

bool PtyTerminal::wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout)
{
    return wait_until([&] { return this->row(row) == rstrip(std::string(text)); }, timeout);
}

// Reads on for the whole time, so a program that writes a lot is not held up by a full terminal
// meanwhile.
void PtyTerminal::settle(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) pump(10);
}

bool PtyTerminal::running()
{
    if (child_ <= 0 || reaped_) return false;
    rusage usage{};
    // A process can be reaped only once, so its status and processor time are kept here for
    // take_status() and cpu_ms(). From then on reaped_ keeps the other methods away from its pid.
    if (wait4(child_, &wait_status_, WNOHANG, &usage) == child_) {
        reaped_ = true;
        reaped_cpu_ms_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return !reaped_;
}

// Totals since the program started, over all its files and not the terminal alone, so tests
// compare two readings. Once the program is reaped the counts are gone, and a fresh ProgramIo
// comes back.
ProgramIo PtyTerminal::io() const
{
    ProgramIo io;
    if (child_ <= 0 || reaped_) return io;
    std::ifstream file("/proc/" + std::to_string(program_) + "/io");
    std::string name;
    long value = 0;
    while (file >> name >> value) {
        if (name == "rchar:") io.bytes_read = value;
        if (name == "wchar:") io.bytes_written = value;
        if (name == "syscr:") io.read_calls = value;
        if (name == "syscw:") io.write_calls = value;
    }
    return io;
}

// Idle means that nothing is left on the way in either direction: no queued keys, no unread input,
// no unread output, and the program waiting for input without a time limit. A program that has
// ended is never idle, so the wait then runs to its timeout.
bool PtyTerminal::wait_idle(std::chrono::milliseconds timeout)
{
    auto idle_now = [&] {
        if (!pending_input_.empty() || !running()) return false;
        const int fd = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return false;
        // If the ioctl fails, -1 stays and counts as not idle.
        int unread = -1;
        ioctl(fd, FIONREAD, &unread);
        close(fd);
        if (unread != 0 || !waiting_for_keys()) return false;
        // Nothing more on its way from the program.
        pollfd out{master_, POLLIN, 0};
        return poll(&out, 1, 0) == 0;
    };
    // Bytes written to the pseudo-terminal reach the program's input queue
    // a moment later (the kernel moves them in a work queue): the state must
    // hold, with no read in between, for a little while.
    const auto hold = std::chrono::milliseconds(10);
    auto idle_since = std::chrono::steady_clock::time_point{};
    long reads = -1;
    return wait_until(
        [&] {
            if (!idle_now()) {
                reads = -1;
                return false;
            }
            const auto now = std::chrono::steady_clock::now();
            const long reads_now = io().read_calls;
            // A changed count means the program read something between two looks and went back to
            // waiting, so the clock starts again. Idle at 0 ms with 41 reads and at 6 ms with 42,
            // it passes at 16 ms at the earliest. The -1 matches no real count, so the first idle
            // look always starts the clock.
            if (reads_now != reads) {
                reads = reads_now;
                idle_since = now;
                return false;
            }
            return now - idle_since >= hold;
        },
        timeout);
}

long PtyTerminal::peak_resident_kib() const
{
    if (child_ <= 0 || reaped_) return -1;
    std::ifstream status("/proc/" + std::to_string(program_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double PtyTerminal::cpu_ms() const
{
    if (reaped_) return reaped_cpu_ms_;
    std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name (which is in parentheses): utime is the
    // 14th field of the line, stime the 15th.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // A command name may itself hold blanks and parentheses, hence the last ')'. Skipping it and
    // the blank puts the stream at field 3, where the loop starts counting.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stol(field);
    // Clock ticks to milliseconds: at 100 ticks a second, 7 ticks are 70 ms.
    return static_cast<double>(ticks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool PtyTerminal::wait_exit(ExitStatus& status, std::chrono::milliseconds timeout)
{
    if (!wait_until([&] { return !running(); }, timeout)) return false;
    // Takes in what the program wrote between the last pump and its end, such as the sequences
    // that restore the screen.
    pump(0);
    take_status(status);
    return true;
}

void PtyTerminal::take_status(ExitStatus& status) const
{
    // Just one of the two is meaningful: a normal exit leaves signal at 0, a death by signal
    // leaves code at -1.
    status.exited = WIFEXITED(wait_status_);
    status.code = status.exited ? WEXITSTATUS(wait_status_) : -1;
    status.signal = WIFSIGNALED(wait_status_) ? WTERMSIG(wait_status_) : 0;
}

void PtyTerminal::send_signal(int sig) const
{
    if (child_ > 0 && !reaped_) kill(program_, sig);
}

// Tells only the program: the emulator's grid and the bounds that row() and dump() use stay as
// they are, unlike with resize().
void PtyTerminal::report_size(int rows, int columns)
{
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

void PtyTerminal::resize(int rows, int columns)
{
    // text_at(), row() and dump() take their bounds from the options, so these must follow the
    // emulator's size. Output not yet read is drawn at the new size, even if it was written for
    // the old one.
    options_.rows = rows;
    options_.columns = columns;
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

// Closing the master is what a lost connection looks like to the program. The -1 turns pump() into
// a no-op on the terminal, so wait_exit() can still be used afterwards.
void PtyTerminal::hang_up()
{
    if (master_ >= 0) close(master_);
    master_ = -1;
}

termios PtyTerminal::current_modes() const
{
    termios modes{};
    const int fd = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        tcgetattr(fd, &modes);
        close(fd);
    }
    return modes;
}

// ---------------------------------------------------------------- a slow terminal

int PtyTerminal::leaves_waiting() const
{
    // Counted at the program's end of the pair, which the parent keeps open for this and for
    // hold_output(). Without paced output the answer is 0.
    int count = 0;
    if (gate_peer_ >= 0) ioctl(gate_peer_, FIONREAD, &count);
    return count;
}

void PtyTerminal::allow_writes(int count)
{
    if (gate_ < 0 || count <= 0) return;
    const std::string leaves(static_cast<size_t>(count), 'w');
    // Never waits on a full socket and raises no SIGPIPE, so the gate cannot block or kill the
    // test itself.
    send(gate_, leaves.data(), leaves.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// While the writes flow, the program always finds leaves waiting.
void PtyTerminal::top_up_leaves()
{
    // Called from every pump(): with 1000 leaves waiting it adds 4096. The margin of 1024 covers
    // what the program writes between two pumps.
    if (gate_ >= 0 && gate_flowing_ && leaves_waiting() < 1024) allow_writes(4096);
}

void PtyTerminal::hold_output()
{
    if (gate_ < 0) throw std::logic_error("hold_output needs Options::paced_output");
    gate_flowing_ = false;
    char unused[4096];
    // Takes back the leaves already handed out; otherwise thousands of writes would still pass
    // after the hold.
    while (recv(gate_peer_, unused, sizeof unused, MSG_DONTWAIT) > 0) {
    }
}

void PtyTerminal::release_output()
{
    gate_flowing_ = true;
    top_up_leaves();
}

// The fault travels as a leave of its own kind. Leaves are delivered in order, so it meets the
// very next write only when none are waiting, as after hold_output().
void PtyTerminal::fault_in_next_write(WriteFault fault)
{
    const char leave = static_cast<char>(fault);
    send(gate_, &leave, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

bool PtyTerminal::step_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return wait_until(
        [&] {
            if (done()) return true;
            // One leave at a time, and only once the last was taken, so that the condition is
            // looked at between writes. Output must be held first, or pump() keeps handing out
            // leaves by the thousand.
            if (leaves_waiting() == 0) allow_writes(1);
            return false;
        },
        timeout);
}

// The timeout holds for each write: 3 writes at 100 ms may take 300 ms. False means that a leave
// was not taken in time.
bool PtyTerminal::step_writes(int count, std::chrono::milliseconds timeout)
{
    for (int i = 0; i < count; ++i) {
        allow_writes(1);
        if (!wait_until([&] { return leaves_waiting() == 0; }, timeout)) return false;
    }
    return true;
}

namespace {

// Runs `action` on the program's terminal, opened afresh.
template <typename Action>
void on_terminal(const std::string& name, int flags, Action action)
{
    // A fresh open has flags of its own, so O_NONBLOCK here does not touch the program's
    // descriptors; O_NOCTTY keeps the terminal from becoming the test's controlling one.
    const int fd = open(name.c_str(), flags | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw std::runtime_error("cannot open " + name);
    action(fd);
    close(fd);
}

}  // namespace

void PtyTerminal::stop_output() const
{
    on_terminal(slave_name_, O_RDWR, [](int fd) { tcflow(fd, TCOOFF); });
}

void PtyTerminal::start_output() const
{
    on_terminal(slave_name_, O_RDWR, [](int fd) { tcflow(fd, TCOON); });
}

// Writes until the terminal takes no more, so the program's next write finds it full. NULs leave
// the emulator's screen unchanged, though output() will hold them. The next pump() makes room
// again.
void PtyTerminal::fill_output() const
{
    on_terminal(slave_name_, O_WRONLY, [](int fd) {
        const std::string nothing(1024, '\0');
        while (write(fd, nothing.data(), nothing.size()) > 0) {
        }
    });
}

// Reads the system call the program is blocked in: its number, then six arguments in hexadecimal.
// False while it runs; also when it waits outside a call, where the line holds -1 and only two
// more values, so the third argument is missing.
bool PtyTerminal::pending_call(long& number, std::array<uint64_t, 6>& arguments) const
{
    if (child_ <= 0 || reaped_) return false;
    std::ifstream call("/proc/" + std::to_string(program_) + "/syscall");
    std::string text;
    if (!(call >> text) || text == "running") return false;
    number = std::stol(text);
    for (uint64_t& argument : arguments) {
        if (!(call >> text)) return false;
        argument = std::stoull(text, nullptr, 16);
    }
    return true;
}

bool PtyTerminal::stopped() const
{
    if (child_ <= 0 || reaped_) return false;
    std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    // The state letter stands one blank after the command name; T is a stopped process.
    if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'T') return false;
    // And the shell has taken the terminal, as its modes show.
    return tcgetpgrp(master_) != program_ && current_modes().c_lflag == shell_modes_.c_lflag;
}

// The keeper acts on the command at its next turn, so the job may still be stopped when this
// returns. Without job control nothing is sent.
void PtyTerminal::bring_to_foreground()
{
    if (command_ >= 0) [[maybe_unused]]
        const ssize_t sent = write(command_, "f", 1);
}

void PtyTerminal::continue_in_background()
{
    if (command_ >= 0) [[maybe_unused]]
        const ssize_t sent = write(command_, "b", 1);
}

void PtyTerminal::give_terminal_to_running_job()
{
    if (command_ >= 0) [[maybe_unused]]
        const ssize_t sent = write(command_, "g", 1);
}

bool PtyTerminal::blocked_writing() const
{
    long number = 0;
    std::array<uint64_t, 6> arguments{};
    return pending_call(number, arguments) && number == SYS_write && arguments[0] == STDOUT_FILENO;
}

bool PtyTerminal::computing()
{
    if (!running()) return false;
    std::ifstream call("/proc/" + std::to_string(program_) + "/syscall");
    std::string number;
    // "running" on a processor; -1 and its stack and program counters while
    // waiting for one in its own code.
    return call >> number && (number == "running" || number == "-1");
}

// A wait with a time limit, as for the rest of an escape sequence, does not count: the program
// would go on by itself. For poll and select only the missing limit is checked, not which
// descriptors are watched.
bool PtyTerminal::waiting_for_keys() const
{
    long number = 0;
    std::array<uint64_t, 6> a{};
    if (!pending_call(number, a)) return false;
    if (number == SYS_read) return a[0] == STDIN_FILENO;
        // Waits without a time limit: a negative timeout, or none given.
#ifdef SYS_poll
    if (number == SYS_poll) return static_cast<int32_t>(a[2] & 0xFFFFFFFF) < 0;
#endif
#ifdef SYS_select
    // The limit is the fifth argument of select and pselect6 and the third of ppoll, each a
    // pointer that is null when there is none.
    if (number == SYS_select) return a[4] == 0;
#endif
    if (number == SYS_ppoll) return a[2] == 0;
    if (number == SYS_pselect6) return a[4] == 0;
    return false;
}

// Waits without pump(): output stays in the terminal, where it can fill up and block the program,
// and queued keys are not sent on.
bool PtyTerminal::wait_unread(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(500);
    }
    return true;
}

// As wait_exit(), but leaves the last output unread, so a program blocked on a full terminal has
// to end without the test's help.
bool PtyTerminal::wait_exit_unread(ExitStatus& status, std::chrono::milliseconds timeout)
{
    if (!wait_unread([&] { return !running(); }, timeout)) return false;
    take_status(status);
    return true;
}
