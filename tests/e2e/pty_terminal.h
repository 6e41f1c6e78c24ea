// A real terminal for end-to-end tests: the program runs on a
// pseudo-terminal whose output is read by libvterm, so a test sees the cells,
// colours and cursor that a person would see, and sends keys as a terminal
// sends them.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the program has read and written so far (/proc/<pid>/io).
struct ProgramIo {
    long bytes_read = 0;     // rchar
    long bytes_written = 0;  // wchar
    long read_calls = 0;     // syscr
    long write_calls = 0;    // syscw
};

struct ExitStatus {
    bool exited = false;  // ended by exit(); otherwise by a signal
    int code = -1;        // exit code, when exited
    int signal = 0;       // the signal, when not exited
};

// How long a wait for the bench goes on before it fails: generous, since a
// wait ends as soon as its condition holds, and the bench may run slowly
// under the sanitizers on a busy machine with other tests beside it.
inline constexpr std::chrono::milliseconds default_wait = std::chrono::seconds(30);

class PtyTerminal {
public:
    struct Options {
        int rows = 25;
        int columns = 80;
        // Environment of the program.  An empty value leaves the variable
        // unset.  ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS are passed on
        // from the test's own environment.
        std::vector<std::pair<std::string, std::string>> environment = {
            {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
        // When set, the program's standard error goes to this file instead
        // of the terminal.
        std::string stderr_path;
        // When set, each write of the program to its standard output waits
        // for the harness's leave (a preloaded library, write_gate.cpp):
        // see hold_output.
        bool paced_output = false;
        // The window size the program is told at start, when it differs from
        // the terminal's own (0: the same): for sizes too large to emulate.
        int window_rows = 0;
        int window_columns = 0;
        // When set, the program's address space is limited to this many bytes.
        long address_space_limit = 0;
        // When set, the program runs as a job under a small shell on the
        // terminal (a process group of its own in the foreground, whose
        // parent is in the terminal's session), so that stops work as in a
        // shell with job control: see stopped and bring_to_foreground.
        bool job_control = false;
        // When set, the terminal's file description is non-blocking, as a
        // program before may have left it.
        bool nonblocking = false;
        // When set, the program's standard input is another terminal's.
        bool input_on_another_terminal = false;
        // When set (and the tests run as root), the program runs as the
        // user nobody, who cannot open the terminal again, as after su.
        bool as_another_user = false;
    };

    PtyTerminal();
    explicit PtyTerminal(Options options);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Starts `program` (the bench by default) with `arguments`.
    void start(const std::string& program = "", const std::vector<std::string>& arguments = {});

    // Keys as the terminal sends them: each character of `text` typed, "\r"
    // as Enter, "\x1b" as Escape, "\b" as Backspace.
    void type(std::string_view text);
    void key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    void function_key(int n);
    void control(char letter);
    // Bytes straight to the program's input.
    void send_raw(std::string_view bytes);
    // Bytes written to the terminal by another program (a broadcast, a
    // background job), over what the program shows.
    void scribble(std::string_view bytes);

    // Row `row` (1-based) as UTF-8, every column, trailing blanks removed.
    std::string row(int row) const;
    // `length` characters from (column, row).
    std::string text_at(int column, int row, int length) const;
    VTermScreenCell cell(int column, int row) const;
    // 1-based column and row of the cursor.
    std::pair<int, int> cursor() const;
    // The whole screen, rows numbered, for failure messages.
    std::string dump() const;

    // Feeds the program's output into the terminal until `done` holds (true)
    // or `timeout` passes (false).  `done` is checked after every chunk.
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = default_wait);
    // Until `text` stands at (column, row).
    bool wait_for_text(int column, int row, std::string_view text, std::chrono::milliseconds timeout = default_wait);
    // Until row `row` reads `text` exactly (trailing blanks ignored).
    bool wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout = default_wait);
    // Feeds output for `duration`, whatever comes.
    void settle(std::chrono::milliseconds duration);

    // Until the program has ended; false on timeout.  The program's
    // input keeps being written meanwhile.
    bool wait_exit(ExitStatus& status, std::chrono::milliseconds timeout = default_wait);
    bool running();
    // The program's process (with job_control, the job, not the shell).
    pid_t pid() const { return program_; }
    void send_signal(int sig) const;
    // Changes the terminal's size, as a window resize does.
    void resize(int rows, int columns);
    // Tells the program its window has this size, while this terminal keeps
    // its own: for sizes too large to emulate.
    void report_size(int rows, int columns);
    // Closes the terminal under the program, as a hang-up does.
    void hang_up();

    // The terminal's line modes when the program was started, and now.
    const termios& initial_modes() const { return initial_modes_; }
    termios current_modes() const;

    // What the program wrote before it took over the screen, or instead of
    // it (stderr and stdout both go to the terminal).
    std::string output() const { return output_; }

    // A slow terminal, with Options::paced_output.  The program's writes
    // flow freely until hold_output; from then on each write waits for one
    // of the leaves given by allow_writes, until release_output.
    void hold_output();
    void allow_writes(int count);
    void release_output();
    // The leaves given and not yet taken.
    int leaves_waiting() const;
    // Lets the held writes through one at a time until `done` holds (true)
    // or `timeout` passes (false).  `done` is checked after the output of
    // every write has been fed in; the program may have made one more
    // write by then, which is not yet shown.
    bool step_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = default_wait);
    // Lets `count` held writes through, one after the other; false if the
    // program stops taking them within `timeout`.
    bool step_writes(int count, std::chrono::milliseconds timeout = default_wait);

    // Faults of the program's own, made inside one of its held writes (in
    // the middle of its output), by the preloaded library.
    enum class WriteFault : char {
        null_store = 'S',             // SIGSEGV
        stack_overflow = 'O',         // SIGSEGV, with no stack left to run on
        bus_error = 'B',              // SIGBUS
        abort = 'A',                  // SIGABRT
        divide_by_zero = 'F',         // SIGFPE (x86 only)
        undefined_instruction = 'I',  // SIGILL (x86 only)
    };
    // The next held write makes `fault` before it writes.
    void fault_in_next_write(WriteFault fault);

    // Output stopped as by XOFF (tcflow TCOOFF on the terminal): every
    // write of the program to the terminal waits until start_output.
    void stop_output() const;
    void start_output() const;
    // The terminal's output queue filled with NUL bytes (which a terminal
    // ignores), as by a reader that has stopped reading: the program's next
    // write waits until the terminal reads again.
    void fill_output() const;

    // With Options::job_control: the program is stopped (Ctrl-Z, SIGSTOP),
    // and the shell has taken the terminal and set shell_modes on it, as a
    // shell sets its own.  bring_to_foreground gives the terminal back to the
    // program and continues it, as "fg" does.
    bool stopped() const;
    void bring_to_foreground();
    // "bg": the stopped program continued in the background, the shell
    // keeping the terminal; then "fg" of a job that runs: the terminal given
    // to it, with no continue (a shell sends none to a running job).
    void continue_in_background();
    void give_terminal_to_running_job();
    const termios& shell_modes() const { return shell_modes_; }

    // The program is blocked in a write to its standard output.
    bool blocked_writing() const;
    // The program is running its own code, in no system call.
    bool computing();
    // The program is waiting for a key: blocked, without a time limit, in a
    // read of its standard input or in a wait (poll, select) for input.
    bool waiting_for_keys() const;
    // Until the program has taken every byte sent to it, everything it wrote
    // has been fed in, and it is waiting for the next key: what it does
    // about the keys so far is then on the screen.
    bool wait_idle(std::chrono::milliseconds timeout = default_wait);
    // Until `done` holds (true) or `timeout` passes (false), reading none of
    // the program's output meanwhile: a terminal that takes nothing.
    bool wait_unread(const std::function<bool()>& done, std::chrono::milliseconds timeout = default_wait);
    // Until the program has ended, reading none of its output meanwhile.
    bool wait_exit_unread(ExitStatus& status, std::chrono::milliseconds timeout = default_wait);

    // Peak resident memory of the program (VmHWM), in KiB; -1 once it has
    // ended.
    long peak_resident_kib() const;
    // The program's reads and writes so far; all zero once it has ended.
    ProgramIo io() const;
    // CPU time the program has used so far (user + system), in ms; once it
    // has ended and been reaped, its total.
    double cpu_ms() const;

private:
    void pump(int timeout_ms);
    void flush_input();
    static void queue_for_program(const char* bytes, size_t length, void* self);
    void take_status(ExitStatus& status) const;
    void top_up_leaves();
    // The system call the program is in, from /proc: its number and
    // arguments; false while it runs.
    bool pending_call(long& number, std::array<uint64_t, 6>& arguments) const;

    Options options_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    pid_t child_ = -1;
    pid_t program_ = -1;  // child_, or with job_control the job under it
    int command_ = -1;    // to the shell of job_control
    termios shell_modes_{};
    bool reaped_ = false;
    int wait_status_ = 0;
    termios initial_modes_{};
    std::string output_;
    std::string pending_input_;  // keys not yet taken by the terminal
    std::string slave_name_;
    double reaped_cpu_ms_ = 0;
    int gate_ = -1;       // the harness's end of the write gate: leaves go in here
    int gate_peer_ = -1;  // the program's end, kept to take back leaves not used
    bool gate_flowing_ = true;
};
