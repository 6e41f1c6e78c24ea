// Ways in and out: where the bench refuses to start, how it leaves the
// terminal, and what it does when the terminal changes or goes away.
#include <signal.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/bench_screen.h"

namespace {

using namespace std::chrono_literals;

using Lifecycle = BenchTest;

TEST_F(Lifecycle, QuitKeysClearTheScreenAndEndWithStatusZero)
{
    for (const char* key : {"6", "Q", "q"}) {
        SCOPED_TRACE(std::string("key ") + key);
        PtyTerminal t;
        t.start();
        ASSERT_TRUE(t.wait_until([&] { return menu_is_up(t); })) << t.dump();
        t.type(key);
        ExitStatus status;
        ASSERT_TRUE(t.wait_exit(status)) << t.dump();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 0);
        expect_modes_restored(t);
        // Back on the terminal's own screen, which the bench never wrote.
        for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.row(row), "") << t.dump();
        EXPECT_NE(t.output().find("\x1b[?1049l"), std::string::npos) << "the alternate screen was not left";
    }
}

// Where the bench cannot run it says why on one line and leaves the
// terminal untouched: not a byte of screen control is written.
TEST_F(Lifecycle, RefusesTerminalsItCannotUse)
{
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, std::string>> environment;
        int rows, columns;
        const char* message;
    };
    const Case cases[] = {
        {"TERM unset", {{"LANG", "C.UTF-8"}}, 25, 80, "TERM is not set"},
        {"TERM dumb", {{"TERM", "dumb"}}, 25, 80, "terminal type \"dumb\" cannot move the cursor"},
        {"TERM unknown", {{"TERM", "no-such-terminal"}}, 25, 80, "unknown terminal type \"no-such-terminal\""},
        {"79 columns", {{"TERM", "xterm-256color"}}, 25, 79, "the terminal is 79x25; it needs at least 80x25"},
        {"24 rows", {{"TERM", "xterm-256color"}}, 24, 80, "the terminal is 80x24; it needs at least 80x25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PtyTerminal::Options options;
        options.environment = c.environment;
        options.rows = c.rows;
        options.columns = c.columns;
        PtyTerminal t(options);
        t.start();
        ExitStatus status;
        ASSERT_TRUE(t.wait_exit(status)) << t.dump();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 1);
        const std::string out = t.output();
        EXPECT_EQ(out.rfind("cordic-bench: ", 0), 0u) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << "escape sequences written: " << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "more than one line: " << out;
        expect_modes_restored(t);
    }
}

TEST_F(Lifecycle, RefusesInputOrOutputThatIsNotATerminal)
{
    const std::string bench = CORDIC_BENCH_PATH;
    for (const std::string& redirect : {std::string(" </dev/null"), std::string(" >/dev/null")}) {
        SCOPED_TRACE(redirect);
        const std::string command =
            "TERM=xterm-256color " + bench + " 2>&1" + redirect + " | grep -q 'must be a terminal'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const std::string status = "TERM=xterm-256color " + bench + redirect + " 2>/dev/null";
        const int result = std::system(status.c_str());
        EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 1) << status;
    }
}

// A resize never loses what is on the screen: smaller than 80x25 and back,
// and larger, where the screen stands at the top left.
TEST_F(Lifecycle, ResizeKeepsTheScreen)
{
    start_at_menu();
    term.type("1");
    ASSERT_TRUE(term.wait_for_text(25, 20, "Enter angle, in degrees : "));
    term.type("45\r");
    ASSERT_TRUE(term.wait_for_text(24, 25, "Press a key to continue ......")) << term.dump();
    const std::string result_row = at_column(18, "45 deg : dSin = -0.00005   dCos =  0.00001");

    term.resize(20, 60);
    term.settle(100ms);
    // The menu (columns 26 to 51) still fits in 60 columns.
    EXPECT_EQ(term.row(1), at_column(26, menu_rows[0])) << term.dump();
    term.resize(25, 80);
    ASSERT_TRUE(term.wait_for_row(22, result_row)) << term.dump();
    for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1])) << term.dump();
    EXPECT_EQ(term.row(25), at_column(24, "Press a key to continue ......"));

    term.resize(40, 120);
    ASSERT_TRUE(term.wait_for_row(22, result_row)) << term.dump();
    for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1])) << term.dump();
    for (int row = 26; row <= 40; ++row) EXPECT_EQ(term.row(row), "") << term.dump();
    term.type("x");
    ASSERT_TRUE(wait_for_menu()) << term.dump();
    quit_and_expect_success();
}

}  // namespace
