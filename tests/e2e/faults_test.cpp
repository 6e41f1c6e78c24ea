// The fault table: signals, a vanishing terminal, stopped output and
// resizes, in every screen of the bench.  The bench runs on a slow terminal
// (write_gate.cpp) that holds the statistics run and the timing mid-way, so
// that each fault lands inside the run.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/bench_screen.h"

namespace {

using namespace std::chrono_literals;

using Screen = BenchPlace;

// The places each fault is tried in.
constexpr Screen all_screens[] = {Screen::menu,           Screen::entry,      Screen::listing,
                                  Screen::statistics_run, Screen::timing_run, Screen::cordic_check_prompt};

bool is_running(Screen s)
{
    return s == Screen::statistics_run || s == Screen::timing_run;
}

const char* const timing_first_line = "1000 iterations, CORDIC sin/cos = ";
const char* const timing_second_line = "1000 iterations, C's sin/cos = ";

// The bench leaves alone the signals that something else handles already:
// under AddressSanitizer its handlers of SIGSEGV, SIGBUS and SIGFPE are
// turned off, so that the bench's own are the ones tested.
PtyTerminal::Options fault_terminal(bool paced)
{
    PtyTerminal::Options options;
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment.emplace_back("ASAN_OPTIONS",
                                     std::string(asan ? asan : "") + ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0");
    options.paced_output = paced;
    return options;
}

PtyTerminal::Options slow_terminal()
{
    return fault_terminal(true);
}

// The dots of the statistics run drawn so far (row 21, from column 1).
int dots_shown(const PtyTerminal& term)
{
    const std::string row = term.row(21);
    return static_cast<int>(row.find_first_not_of('.') == std::string::npos ? row.size() : row.find_first_not_of('.'));
}

bool starts_with(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Starts the bench on a slow terminal and takes it to `screen`.  The
// statistics run is held with some of its 64 dots drawn but not all; the
// timing with its first measurement shown and its second not.  Their output
// stays held: the caller releases it after the fault.
void go_to(PtyTerminal& term, Screen screen)
{
    term.start();
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
    if (is_running(screen)) term.hold_output();
    ASSERT_TRUE(go_to_place(term, screen));
    switch (screen) {
        case Screen::entry:
            term.type("12");
            ASSERT_TRUE(term.wait_for_text(51, 20, "12")) << term.dump();
            break;
        case Screen::listing:
            term.type("  ");
            ASSERT_TRUE(term.wait_for_row(7, "  2 deg : dSin = -0.00026   dCos =  0.00012")) << term.dump();
            break;
        case Screen::statistics_run:
            ASSERT_TRUE(term.step_until([&] {
                return term.text_at(25, 19, 28) == statistics_banner[1] && dots_shown(term) >= 8;
            })) << term.dump();
            ASSERT_LT(dots_shown(term), 64) << "the run ended before the fault\n" << term.dump();
            return;
        case Screen::timing_run: {
            // Both measurements shown, and the bench inside the finer one: in
            // its own code for 20 ms on end (writes held, so it cannot be
            // between two of them), where nothing else takes a millisecond.
            auto computing_since = std::chrono::steady_clock::time_point{};
            ASSERT_TRUE(term.step_until([&] {
                if (!starts_with(term.row(23), timing_second_line) || !term.computing()) {
                    computing_since = {};
                    return false;
                }
                const auto now = std::chrono::steady_clock::now();
                if (computing_since == std::chrono::steady_clock::time_point{}) computing_since = now;
                return now - computing_since >= 20ms;
            })) << term.dump();
            ASSERT_EQ(term.row(24), "") << "the timing ended before the fault\n" << term.dump();
            return;
        }
        default:
            break;
    }
    // Everything drawn and the bench waiting for a key.
    ASSERT_TRUE(term.wait_idle()) << term.dump();
}

// The alternate screen was left after it was last entered.
void expect_screen_given_back(const PtyTerminal& term)
{
    const std::string out = term.output();
    const size_t entered = out.rfind("\x1b[?1049h");
    const size_t left = out.rfind("\x1b[?1049l");
    EXPECT_NE(left, std::string::npos) << "the alternate screen was not left";
    if (entered != std::string::npos) {
        EXPECT_GT(left, entered) << "the alternate screen was entered again";
    }
}

// A signal whose default action ends the process, sent by kill or, for the
// two that a key sends, typed.
struct FatalSignal {
    int number;
    std::string name;
    char control_key = 0;  // typed with Ctrl; 0: sent by kill
};

std::vector<FatalSignal> fatal_signals()
{
    std::vector<FatalSignal> signals = {
        {SIGINT, "SIGINT_typed", 'c'},
        {SIGQUIT, "SIGQUIT_typed", '\\'},
    };
    const int sent[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGALRM,   SIGUSR1, SIGUSR2,
                        SIGXCPU, SIGXFSZ, SIGPROF, SIGSEGV, SIGBUS,  SIGVTALRM, SIGFPE,  SIGILL,
                        SIGABRT, SIGTRAP, SIGSYS,  SIGIO,   SIGPWR,  SIGSTKFLT};
    for (const int sig : sent) signals.push_back({sig, std::string("SIG") + sigabbrev_np(sig)});
    signals.push_back({SIGRTMIN, "SIGRTMIN"});
    signals.push_back({SIGRTMAX, "SIGRTMAX"});
    return signals;
}

void PrintTo(const FatalSignal& sig, std::ostream* out)
{
    *out << sig.name;
}

void deliver(PtyTerminal& term, const FatalSignal& sig)
{
    if (sig.control_key)
        term.control(sig.control_key);
    else
        term.send_signal(sig.number);
}

class FatalSignalTest : public ::testing::TestWithParam<FatalSignal> {};

// Each fatal signal in every screen, the statistics run and the timing
// mid-way: the bench dies of the signal, as a program that did not catch it
// would, with the terminal's modes as they were and the alternate screen
// left.
TEST_P(FatalSignalTest, GivesTheTerminalBackInEveryScreen)
{
    const FatalSignal& sig = GetParam();
    for (const Screen screen : all_screens) {
        SCOPED_TRACE(sig.name + " in the " + place_name(screen));
        PtyTerminal term(slow_terminal());
        go_to(term, screen);
        if (HasFatalFailure()) return;
        deliver(term, sig);
        term.release_output();
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status)) << term.dump();
        EXPECT_FALSE(status.exited) << "exit code " << status.code;
        EXPECT_EQ(status.signal, sig.number);
        expect_modes_restored(term);
        expect_screen_given_back(term);
    }
}

// The terminal stops taking output, the bench's next write blocks, then the
// signal comes: the bench still ends at once, its modes put back.  Whether
// the link is merely full (a reader that has stopped reading: the leaving
// bytes take the place of the painting it has not read, so the alternate
// screen is left too) or output is stopped (XOFF: nothing can pass until it
// is started again, so the leaving bytes are given up).
TEST_P(FatalSignalTest, EndsPromptlyWithOutputStopped)
{
    const FatalSignal& sig = GetParam();
    for (const bool link_full : {true, false}) {
        const char* how = link_full ? "link full" : "output stopped";
        SCOPED_TRACE(sig.name + ", " + how);
        PtyTerminal term(fault_terminal(false));
        term.start();
        ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
        ASSERT_TRUE(term.wait_idle()) << term.dump();
        if (link_full)
            term.fill_output();
        else
            term.stop_output();
        term.type("3");  // the listing, drawn over the menu
        // The terminal moves what it holds on in the background: if the
        // bench found room after all, the link is filled again and the
        // listing asked for its next line.
        ASSERT_TRUE(term.wait_unread([&] {
            if (term.blocked_writing()) return true;
            if (link_full && term.waiting_for_keys()) {
                term.fill_output();
                term.type(" ");
            }
            return false;
        })) << "the bench's write did not block";

        const auto sent = std::chrono::steady_clock::now();
        deliver(term, sig);
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit_unread(status, 5s)) << "still running 5 s after the signal";
        const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - sent;
        std::printf("[ figure   ] %s, %s: ended %.1f ms after the signal\n", sig.name.c_str(), how, taken.count());

        EXPECT_FALSE(status.exited) << "exit code " << status.code;
        EXPECT_EQ(status.signal, sig.number);
        expect_modes_restored(term);
        if (link_full) {
            ASSERT_TRUE(term.wait_until([&] { return term.output().find("\x1b[?1049l") != std::string::npos; }))
                << "the alternate screen was not left";
            expect_screen_given_back(term);
        }
    }
}

std::string signal_name(const ::testing::TestParamInfo<FatalSignal>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Faults, FatalSignalTest, ::testing::ValuesIn(fatal_signals()), signal_name);

// The bench's own crashes, made inside a write in the middle of the
// statistics run: the handler gives the terminal back, even when the stack
// has run out, and the bench dies of the fault's signal.
TEST(Faults, CrashesInsideAWriteGiveTheTerminalBack)
{
    using Fault = PtyTerminal::WriteFault;
    struct Case {
        const char* what;
        Fault fault;
        int signal;
    };
    const Case cases[] = {
        {"a store through a null pointer", Fault::null_store, SIGSEGV},
        {"a stack overflow", Fault::stack_overflow, SIGSEGV},
        {"a store beyond a mapped file", Fault::bus_error, SIGBUS},
        {"abort", Fault::abort, SIGABRT},
#if defined(__x86_64__) || defined(__i386__)
        {"an integer division by zero", Fault::divide_by_zero, SIGFPE},
        {"an undefined instruction", Fault::undefined_instruction, SIGILL},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyTerminal term(slow_terminal());
        go_to(term, Screen::statistics_run);
        if (HasFatalFailure()) return;
        term.fault_in_next_write(c.fault);
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status)) << term.dump();
        EXPECT_FALSE(status.exited) << "exit code " << status.code;
        EXPECT_EQ(status.signal, c.signal);
        expect_modes_restored(term);
        expect_screen_given_back(term);
    }
}

// A signal ignored when the bench starts (nohup ignores SIGHUP, a shell
// running a job in the background SIGINT and SIGQUIT) stays ignored: the
// bench goes on as if it had not come.  A resize or continue blocked in the
// mask it inherits is unblocked: the screen is repainted all the same.
TEST(Faults, SignalsIgnoredOrBlockedAtStart)
{
    const int ignored[] = {SIGHUP, SIGINT, SIGQUIT, SIGUSR1};
    struct sigaction ignore {
    }, previous[std::size(ignored)];
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigset_t block, mask;
    sigemptyset(&block);
    sigaddset(&block, SIGWINCH);
    sigaddset(&block, SIGCONT);
    // The child keeps ignored signals ignored, and its mask, across fork and
    // exec.
    for (size_t i = 0; i < std::size(ignored); ++i) sigaction(ignored[i], &ignore, &previous[i]);
    sigprocmask(SIG_BLOCK, &block, &mask);
    PtyTerminal term;
    term.start();
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (size_t i = 0; i < std::size(ignored); ++i) sigaction(ignored[i], &previous[i], nullptr);
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
    ASSERT_TRUE(term.wait_idle());
    term.resize(18, 50);
    ASSERT_TRUE(term.wait_idle());
    term.resize(25, 80);
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << "no repaint after a resize\n" << term.dump();
    for (const int sig : ignored) term.send_signal(sig);
    term.type("3");
    ASSERT_TRUE(term.wait_for_row(5, "  0 deg : dSin =  0.00006   dCos = -0.00024")) << term.dump();
    term.type("\x1b");
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
    term.type("q");
    ExitStatus status;
    ASSERT_TRUE(term.wait_exit(status)) << term.dump();
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 0);
}

// The terminal closed under the bench in every screen, the statistics run
// and the timing mid-way: it ends, without spinning on the dead terminal.
// Also with SIGHUP blocked, when only the failing reads and writes tell the
// bench.
TEST(Faults, TerminalClosedInEveryScreen)
{
    for (const bool hangup_blocked : {false, true})
        for (const Screen screen : all_screens) {
            SCOPED_TRACE(std::string(place_name(screen)) + (hangup_blocked ? ", SIGHUP blocked" : ""));
            sigset_t block, previous;
            sigemptyset(&block);
            sigaddset(&block, SIGHUP);
            // The child inherits the mask across fork and exec.
            if (hangup_blocked) sigprocmask(SIG_BLOCK, &block, &previous);
            PtyTerminal term(slow_terminal());
            go_to(term, screen);
            if (hangup_blocked) sigprocmask(SIG_SETMASK, &previous, nullptr);
            if (HasFatalFailure()) return;
            const double cpu_before = term.cpu_ms();
            term.hang_up();
            term.release_output();
            ExitStatus status;
            ASSERT_TRUE(term.wait_exit(status)) << "still running 10 s after the terminal closed";
            // A bench that kept reading the dead terminal would spin until
            // the deadline; the end itself takes a few milliseconds.
            EXPECT_LT(term.cpu_ms() - cpu_before, 1000.0) << "CPU time spent after the terminal closed";
            // A hang-up both ends the bench's input and sends SIGHUP;
            // whichever the bench meets first ends it.
            if (hangup_blocked || status.exited) {
                EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
                EXPECT_EQ(status.code, 1);
            } else {
                EXPECT_EQ(status.signal, SIGHUP);
            }
        }
}

std::vector<std::string> rows_of(const PtyTerminal& term)
{
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(term.row(row));
    return rows;
}

// Shrunk below 80x25 and grown back in every screen, the screen comes back
// exactly as it was.  In the middle of the statistics run both resizes reach
// the bench inside the run: it draws dots at the small size, and after the
// growth it shows the whole screen again with the run still under way, which
// then goes on to the same report.  The timing looks at no keys until it
// ends, so there the resizes are answered after it, with the same report.
TEST(Faults, ShrinkAndGrowInEveryScreen)
{
    for (const Screen screen : all_screens) {
        SCOPED_TRACE(place_name(screen));
        PtyTerminal term(slow_terminal());
        go_to(term, screen);
        if (HasFatalFailure()) return;
        if (is_running(screen)) {
            term.resize(18, 50);
            // At the small size: dots, the answer to the resize, more dots;
            // or the timing's second line.
            ASSERT_TRUE(term.step_writes(screen == Screen::statistics_run ? 8 : 1)) << term.dump();
            term.resize(25, 80);
            if (screen == Screen::statistics_run) {
                // The rows below 18 were cut off by the shrink: shown again,
                // they prove the growth was answered inside the run.
                ASSERT_TRUE(term.step_until([&] {
                    return term.text_at(25, 19, 28) == statistics_banner[1] && dots_shown(term) > 0;
                })) << term.dump();
                ASSERT_LT(dots_shown(term), 64) << "the run ended before the growth\n" << term.dump();
            }
            term.release_output();
            ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
            ASSERT_TRUE(term.wait_idle()) << term.dump();
            if (screen == Screen::statistics_run) {
                EXPECT_EQ(term.row(21), std::string(64, '.')) << term.dump();
                EXPECT_EQ(term.row(23), at_column(15, "Worst error =  0.00064  Average error =  0.00011"))
                    << term.dump();
            } else {
                EXPECT_TRUE(starts_with(term.row(22), timing_first_line)) << term.dump();
                EXPECT_TRUE(starts_with(term.row(23), timing_second_line)) << term.dump();
            }
            for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1]));
        } else {
            const std::vector<std::string> before = rows_of(term);
            const size_t shown = term.output().size();
            term.resize(18, 50);
            // Answered at the small size: something shown, then waiting again.
            ASSERT_TRUE(term.wait_until([&] { return term.output().size() > shown; })) << term.dump();
            ASSERT_TRUE(term.wait_idle()) << term.dump();
            term.resize(25, 80);
            ASSERT_TRUE(term.wait_until([&] { return rows_of(term) == before; })) << term.dump();
        }
        // And it still answers: back to the menu, then quit.
        term.type(screen == Screen::listing ? "\x1b" : screen == Screen::entry ? "0\rx" : "x");
        if (screen != Screen::menu) {
            ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
        }
        term.type("q");
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status)) << term.dump();
        EXPECT_EQ(status.code, 0);
    }
}

// A terminal left non-blocking by a program before, that stops reading:
// the bench waits in its write, without spinning, and goes on once the
// terminal reads again.
TEST(Faults, NonBlockingTerminalThatStopsReading)
{
    PtyTerminal::Options options;
    options.nonblocking = true;
    PtyTerminal term(options);
    term.start();
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
    ASSERT_TRUE(term.wait_idle()) << term.dump();
    term.fill_output();
    term.type("3");
    ASSERT_TRUE(term.wait_unread([&] {
        if (term.blocked_writing()) return true;
        if (term.waiting_for_keys()) {
            term.fill_output();
            term.type(" ");
        }
        return false;
    })) << "the bench did not wait in its write";
    ASSERT_TRUE(term.wait_until([&] { return is_series_line(term.row(5), 0); })) << term.dump();
    term.type("\x1b");
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
    term.type("q");
    ExitStatus status;
    ASSERT_TRUE(term.wait_exit(status)) << term.dump();
    EXPECT_EQ(status.code, 0);
}

// Job control, with the bench as a job of a shell (Options::job_control):
// stopped by Ctrl-Z in the middle of the statistics run behind a terminal
// that takes no output (each write held), or by SIGSTOP from elsewhere at
// number entry; then brought back with "fg", or continued in the background
// ("bg", or SIGCONT from elsewhere) and then brought to the foreground with
// no continue (a shell's "fg" of a running job), or killed as a shell's
// kill does it (SIGTERM, then SIGCONT).  A stop gives the terminal back at once,
// whatever the output; every continue puts the bench's own modes back (no
// echo, keys at once) and repaints the whole screen; a bench killed while
// stopped leaves the terminal's modes and screen to the shell that has it.
enum class JobStop { ctrl_z_behind_slow_output, sigstop_from_elsewhere };
enum class JobThen { fg, bg_then_fg, killed };

void stop_and_then(JobStop stop, JobThen then)
{
    const bool ctrl_z = stop == JobStop::ctrl_z_behind_slow_output;
    PtyTerminal::Options options = slow_terminal();
    options.job_control = true;
    PtyTerminal term(options);
    ASSERT_NO_FATAL_FAILURE(go_to(term, ctrl_z ? Screen::statistics_run : Screen::entry));
    const auto sent = std::chrono::steady_clock::now();
    if (ctrl_z)
        term.control('z');
    else
        term.send_signal(SIGSTOP);
    // Stopped, and the shell has the terminal, in its own line modes.
    // Looked at every half millisecond, for the figure.
    ASSERT_TRUE(term.wait_unread([&] { return term.stopped(); }, 5s)) << "not stopped 5 s after\n" << term.dump();
    const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - sent;
    if (ctrl_z) {
        std::printf("[ figure   ] Ctrl-Z with every write held: stopped %.1f ms after the key\n", taken.count());
        // Given back on its way to the stop, past the held output.
        ASSERT_TRUE(term.wait_until([&] { return term.output().rfind("\x1b[?1049l") != std::string::npos; }))
            << "the alternate screen was not left";
        expect_screen_given_back(term);
    }
    if (then == JobThen::killed) {
        const size_t before = term.output().size();
        term.send_signal(SIGTERM);
        term.send_signal(SIGCONT);
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status)) << term.dump();
        EXPECT_FALSE(status.exited) << "exit code " << status.code;
        EXPECT_EQ(status.signal, SIGTERM);
        const termios now = term.current_modes();
        EXPECT_EQ(now.c_lflag, term.shell_modes().c_lflag) << "the shell's modes were changed";
        EXPECT_EQ(now.c_iflag, term.shell_modes().c_iflag) << "the shell's modes were changed";
        EXPECT_EQ(now.c_oflag, term.shell_modes().c_oflag) << "the shell's modes were changed";
        EXPECT_EQ(term.output().find('\x1b', before), std::string::npos)
            << "written to the shell's screen: " << term.output().substr(before);
        return;
    }

    if (then == JobThen::bg_then_fg) {
        const size_t before = term.output().size();
        term.continue_in_background();
        ASSERT_TRUE(term.wait_until([&] { return !term.stopped(); })) << term.dump();
        term.settle(300ms);
        EXPECT_EQ(term.output().find('\x1b', before), std::string::npos)
            << "written to the shell's screen: " << term.output().substr(before);
        term.give_terminal_to_running_job();
    } else {
        term.bring_to_foreground();
    }
    ASSERT_TRUE(term.wait_until([&] { return !term.stopped(); })) << term.dump();
    // The bench's own modes again: keys at once, without echo.
    ASSERT_TRUE(term.wait_until([&] {
        const termios now = term.current_modes();
        return !(now.c_lflag & (ICANON | ECHO));
    })) << "the bench runs in the shell's line modes";
    if (ctrl_z) {
        term.release_output();
        ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
        ASSERT_TRUE(term.wait_idle()) << term.dump();
        for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1])) << term.dump();
        EXPECT_EQ(term.text_at(25, 19, 28), statistics_banner[1]) << term.dump();
        EXPECT_EQ(term.row(21), std::string(64, '.')) << term.dump();
        EXPECT_EQ(term.row(23), at_column(15, "Worst error =  0.00064  Average error =  0.00011")) << term.dump();
        term.type("x");
    } else {
        term.type("\b");  // acts at once, not at the end of a line
        ASSERT_TRUE(term.wait_for_row(20, at_column(25, std::string(degree_prompt) + "1"))) << term.dump();
        for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1])) << term.dump();
        term.type("\b45\r");
        ASSERT_TRUE(term.wait_for_row(22, at_column(18, "45 deg : dSin = -0.00005   dCos =  0.00001"))) << term.dump();
        term.type("x");
    }
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
    term.type("q");
    ExitStatus status;
    ASSERT_TRUE(term.wait_exit(status)) << term.dump();
    EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
    EXPECT_EQ(status.code, 0);
    expect_modes_restored(term);
}

TEST(Faults, JobControl)
{
    for (const JobStop stop : {JobStop::ctrl_z_behind_slow_output, JobStop::sigstop_from_elsewhere})
        for (const JobThen then : {JobThen::fg, JobThen::bg_then_fg, JobThen::killed}) {
            // The statistics run goes on in the background into its held
            // write: the background is tried at number entry.
            if (stop == JobStop::ctrl_z_behind_slow_output && then == JobThen::bg_then_fg) continue;
            SCOPED_TRACE(std::string(stop == JobStop::ctrl_z_behind_slow_output
                                         ? "Ctrl-Z in the statistics run, output held"
                                         : "SIGSTOP at number entry") +
                         (then == JobThen::fg           ? ", then fg"
                          : then == JobThen::bg_then_fg ? ", then bg and fg"
                                                        : ", then killed"));
            stop_and_then(stop, then);
        }
}

// However the bench ends or stops (q, Ctrl-C, Ctrl-Z), the shell gets a
// whole terminal: its modes, the keypad in its own mode, its own screen
// (on a terminal with an alternate screen), the scroll region the whole
// terminal (curses keeps it to the 25 rows it draws on), and the cursor on
// a line with nothing drawn on it or below.  Also as another user (after
// su), who cannot open the terminal a second time.
TEST(Faults, LeavingGivesTheShellAWholeTerminal)
{
    struct Terminal {
        const char* why;
        const char* type;
        int rows;
        bool another_user;
    };
    const Terminal terminals[] = {
        {"xterm, 30 rows", "xterm-256color", 30, false},
        {"linux, no alternate screen", "linux", 25, false},
        {"linux, 30 rows", "linux", 30, false},
        {"xterm, as another user", "xterm-256color", 25, true},
    };
    enum class Way { quit, ctrl_c, ctrl_z };
    if (geteuid() != 0) std::printf("[ note     ] not root: the rows as another user run as this user\n");
    for (const Terminal& t : terminals)
        for (const Way way : {Way::quit, Way::ctrl_c, Way::ctrl_z}) {
            SCOPED_TRACE(std::string(t.why) + (way == Way::quit     ? ", q"
                                               : way == Way::ctrl_c ? ", Ctrl-C"
                                                                    : ", Ctrl-Z"));
            PtyTerminal::Options options;
            options.environment = {{"TERM", t.type}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
            options.rows = t.rows;
            options.as_another_user = t.another_user;
            options.job_control = way == Way::ctrl_z;
            PtyTerminal term(options);
            term.start();
            ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump() << term.output();
            ASSERT_TRUE(term.wait_idle());
            ExitStatus status;
            switch (way) {
                case Way::quit:
                    term.type("q");
                    ASSERT_TRUE(term.wait_exit(status)) << term.dump();
                    EXPECT_EQ(status.code, 0);
                    expect_modes_restored(term);
                    break;
                case Way::ctrl_c:
                    term.control('c');
                    ASSERT_TRUE(term.wait_exit(status)) << term.dump();
                    EXPECT_EQ(status.signal, SIGINT);
                    expect_modes_restored(term);
                    break;
                case Way::ctrl_z:
                    term.control('z');
                    ASSERT_TRUE(term.wait_until([&] { return term.stopped(); })) << term.dump();
                    break;
            }
            // The cursor at the start of a line with nothing on it or below.
            auto on_a_clean_line = [&] {
                const auto [column, row] = term.cursor();
                for (int r = row; r <= t.rows; ++r)
                    if (!term.row(r).empty()) return false;
                return column == 1;
            };
            EXPECT_TRUE(term.wait_until(on_a_clean_line, 2s)) << "the shell goes on over the bench's screen\n"
                                                              << term.dump();
            const std::string out = term.output();
            if (std::string(t.type) != "linux") expect_screen_given_back(term);
            const size_t keypad_on = out.rfind("\x1b[?1h");
            if (keypad_on != std::string::npos) {
                EXPECT_GT(out.rfind("\x1b[?1l"), keypad_on) << "the keypad is left in the bench's mode";
            }
            // A line fed at the bottom scrolls the whole terminal.
            term.scribble("\x1b[1;1HTOP\x1b[" + std::to_string(t.rows) + ";1H\r\n");
            EXPECT_NE(term.row(1).rfind("TOP", 0), 0u) << "the scroll region is not the whole terminal\n"
                                                       << term.dump();
        }
}

// The per-call figures of the timing, from row 24.
bool per_call_figures(const PtyTerminal& term, double& cordic_ns, double& float_ns)
{
    return std::sscanf(term.row(24).c_str(), "per call: CORDIC %lf ns, C's %lf ns", &cordic_ns, &float_ns) == 2;
}

// Ctrl-Z in the middle of the timing's finer measurement, continued a
// second later: the time stopped is in neither figure, which come out as
// those of a run without a stop.  (Counted in, a second over at most 0.2 s
// of calls adds thousands of nanoseconds to a call.)
TEST(Faults, StopInTheTimingIsNotTimed)
{
    PtyTerminal::Options options = slow_terminal();
    options.job_control = true;
    PtyTerminal term(options);
    ASSERT_NO_FATAL_FAILURE(go_to(term, Screen::timing_run));
    term.control('z');
    ASSERT_TRUE(term.wait_unread([&] { return term.stopped(); })) << term.dump();
    term.settle(1s);  // the stop itself, a second long
    term.bring_to_foreground();
    term.release_output();
    double cordic_ns = 0;
    double float_ns = 0;
    ASSERT_TRUE(term.wait_until([&] { return per_call_figures(term, cordic_ns, float_ns); })) << term.dump();
    term.type("x");
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
    term.type("5");
    double cordic_unstopped = 0;
    double float_unstopped = 0;
    ASSERT_TRUE(term.wait_until([&] { return per_call_figures(term, cordic_unstopped, float_unstopped); }))
        << term.dump();
    std::printf("[ figure   ] per call after a stop: CORDIC %.1f ns, C's %.1f ns; without: %.1f ns, %.1f ns\n",
                cordic_ns, float_ns, cordic_unstopped, float_unstopped);
    EXPECT_LT(cordic_ns + float_ns, 3 * (cordic_unstopped + float_unstopped) + 100) << term.dump();
    term.type("xq");
    ExitStatus status;
    ASSERT_TRUE(term.wait_exit(status)) << term.dump();
    EXPECT_EQ(status.code, 0);
}

// Ctrl-Z where nothing could continue the bench: run straight on the
// terminal, with no shell in its session, its process group is orphaned and
// the system does not stop it.  The bench goes on as before, in its own
// modes, the whole screen shown again.
TEST(Faults, CtrlZWithNoShellToContinueChangesNothing)
{
    PtyTerminal term;
    term.start();
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
    ASSERT_TRUE(term.wait_idle());
    term.control('z');
    ASSERT_TRUE(term.wait_idle()) << term.dump();
    EXPECT_FALSE(term.current_modes().c_lflag & (ICANON | ECHO)) << "the bench runs in the terminal's line modes";
    term.type("1");
    ASSERT_TRUE(term.wait_for_text(25, 20, degree_prompt)) << term.dump();
    for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1])) << term.dump();
    term.type("0\rxq");
    ExitStatus status;
    ASSERT_TRUE(term.wait_exit(status)) << term.dump();
    EXPECT_EQ(status.code, 0);
    expect_modes_restored(term);
}

}  // namespace
