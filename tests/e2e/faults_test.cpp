// The fault table: signals, a vanishing terminal and resizes, in every
// screen of the bench.
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/e2e/bench_screen.h"

namespace {

using namespace std::chrono_literals;

enum class Screen { menu, number_entry, listing, statistics_run, timing, key_prompt };

const char* name(Screen s)
{
    switch (s) {
        case Screen::menu:
            return "menu";
        case Screen::number_entry:
            return "number entry";
        case Screen::listing:
            return "listing";
        case Screen::statistics_run:
            return "statistics run";
        case Screen::timing:
            return "timing";
        case Screen::key_prompt:
            return "key prompt";
    }
    return "?";
}

constexpr Screen all_screens[] = {Screen::menu,           Screen::number_entry, Screen::listing,
                                  Screen::statistics_run, Screen::timing,       Screen::key_prompt};

const char* const statistics_banner_middle = "║   Press <ESC> to quit.   ║";
const char* const timing_banner_middle = "║   Timing .............   ║";

// Starts the bench and takes it to `screen`.  The statistics run and the
// timing are left running: the caller acts as soon as their banner is up.
void go_to(PtyTerminal& term, Screen screen)
{
    term.start();
    ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
    switch (screen) {
        case Screen::menu:
            break;
        case Screen::number_entry:
            term.type("1");
            ASSERT_TRUE(term.wait_for_text(25, 20, "Enter angle, in degrees : ")) << term.dump();
            term.type("12");
            ASSERT_TRUE(term.wait_for_text(51, 20, "12")) << term.dump();
            break;
        case Screen::listing:
            term.type("3");
            ASSERT_TRUE(term.wait_for_row(5, "  0 deg : dSin =  0.00006   dCos = -0.00024")) << term.dump();
            term.type("  ");
            ASSERT_TRUE(term.wait_for_row(7, "  2 deg : dSin = -0.00026   dCos =  0.00012")) << term.dump();
            break;
        case Screen::statistics_run:
            term.type("4");
            ASSERT_TRUE(term.wait_for_text(25, 19, statistics_banner_middle)) << term.dump();
            break;
        case Screen::timing:
            term.type("5");
            ASSERT_TRUE(term.wait_for_text(25, 19, timing_banner_middle)) << term.dump();
            break;
        case Screen::key_prompt:
            term.type("2");
            ASSERT_TRUE(term.wait_for_text(22, 20, "Enter angle, in CORDIC units : ")) << term.dump();
            term.type("16384\r");
            ASSERT_TRUE(term.wait_for_text(24, 25, "Press a key to continue ......")) << term.dump();
            break;
    }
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

// SIGINT (as the interrupt key and by kill), SIGTERM, SIGHUP and SIGQUIT in
// every screen: the bench dies of the signal, as a program that did not
// catch it would, and the terminal is as it was.
TEST(Faults, SignalsInEveryScreenRestoreTheTerminal)
{
    struct Signal {
        int number;
        bool by_key;
    };
    const Signal signals[] = {{SIGINT, true}, {SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGQUIT, false}};
    for (const Screen screen : all_screens)
        for (const Signal& sig : signals) {
            SCOPED_TRACE(std::string(strsignal(sig.number)) + (sig.by_key ? " (key)" : "") + " in the " + name(screen));
            PtyTerminal term;
            go_to(term, screen);
            if (HasFatalFailure()) return;
            if (sig.by_key)
                term.control('c');
            else
                term.send_signal(sig.number);
            ExitStatus status;
            ASSERT_TRUE(term.wait_exit(status, 5s)) << term.dump();
            EXPECT_FALSE(status.exited) << "exit code " << status.code;
            EXPECT_EQ(status.signal, sig.number);
            expect_modes_restored(term);
            expect_screen_given_back(term);
        }
}

// The terminal closed under the bench, in every screen: it ends within a
// second and spends no CPU time on the dead terminal meanwhile.  Also with
// SIGHUP blocked, when only the failing reads tell the bench.
TEST(Faults, TerminalClosedInEveryScreen)
{
    for (const bool hangup_blocked : {false, true})
        for (const Screen screen : all_screens) {
            SCOPED_TRACE(std::string(name(screen)) + (hangup_blocked ? ", SIGHUP blocked" : ""));
            sigset_t block, previous;
            sigemptyset(&block);
            sigaddset(&block, SIGHUP);
            // The child inherits the mask across fork and exec.
            if (hangup_blocked) sigprocmask(SIG_BLOCK, &block, &previous);
            PtyTerminal term;
            go_to(term, screen);
            if (hangup_blocked) sigprocmask(SIG_SETMASK, &previous, nullptr);
            if (HasFatalFailure()) return;
            if (screen == Screen::statistics_run || screen == Screen::timing)
                term.wait_for_text(24, 25, "Press a key to continue ......");
            const double cpu_before = term.cpu_ms();
            term.hang_up();
            ExitStatus status;
            ASSERT_TRUE(term.wait_exit(status, 1s)) << "still running a second after the terminal closed";
            EXPECT_LT(term.cpu_ms() - cpu_before, 100.0) << "CPU time spent after the terminal closed";
            if (hangup_blocked) {
                EXPECT_TRUE(status.exited);
                EXPECT_EQ(status.code, 1);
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
// exactly as it was; in the middle of the statistics run and the timing, the
// run goes on to the same report.
TEST(Faults, ShrinkAndGrowInEveryScreen)
{
    for (const Screen screen : all_screens) {
        SCOPED_TRACE(name(screen));
        PtyTerminal term;
        go_to(term, screen);
        if (HasFatalFailure()) return;
        const bool running = screen == Screen::statistics_run || screen == Screen::timing;
        std::vector<std::string> before;
        if (!running) {
            term.settle(30ms);
            before = rows_of(term);
        }
        term.resize(18, 50);
        term.settle(50ms);
        term.resize(25, 80);
        if (running) {
            ASSERT_TRUE(term.wait_for_text(24, 25, "Press a key to continue ......")) << term.dump();
            term.settle(50ms);
            if (screen == Screen::statistics_run) {
                EXPECT_EQ(term.row(21), std::string(64, '.')) << term.dump();
                EXPECT_EQ(term.row(23), at_column(15, "Worst error =  0.00064  Average error =  0.00011"))
                    << term.dump();
            } else {
                EXPECT_EQ(term.row(22).rfind("1000 iterations, CORDIC sin/cos = ", 0), 0u) << term.dump();
                EXPECT_EQ(term.row(23).rfind("1000 iterations, C's sin/cos = ", 0), 0u) << term.dump();
            }
            for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1]));
        } else {
            ASSERT_TRUE(term.wait_until([&] { return rows_of(term) == before; })) << term.dump();
        }
        // And it still answers: back to the menu, then quit.
        term.type(screen == Screen::listing ? "\x1b" : screen == Screen::number_entry ? "0\rx" : "x");
        if (screen != Screen::menu) {
            ASSERT_TRUE(term.wait_until([&] { return menu_is_up(term); })) << term.dump();
        }
        term.type("q");
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status)) << term.dump();
        EXPECT_EQ(status.code, 0);
    }
}

}  // namespace
