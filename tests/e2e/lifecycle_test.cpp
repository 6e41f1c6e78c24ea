// Ways in and out: where the bench refuses to start, how it leaves the
// terminal, and what it does when the terminal changes or goes away.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/e2e/bench_screen.h"

namespace {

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
        const char* message;
        bool input_on_another_terminal = false;
    };
    const Case cases[] = {
        {"standard input on another terminal",
         {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}},
         "standard input and output must be the same terminal",
         true},
        {"TERM unset", {{"LANG", "C.UTF-8"}}, "TERM is not set"},
        {"TERM dumb", {{"TERM", "dumb"}}, "terminal type \"dumb\" cannot move the cursor"},
        {"TERM unknown", {{"TERM", "no-such-terminal"}}, "unknown terminal type \"no-such-terminal\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PtyTerminal::Options options;
        options.environment = c.environment;
        options.input_on_another_terminal = c.input_on_another_terminal;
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

// The command line: -h and --help print the help, --version the version,
// both with status 0; anything else is refused with the reason on one line
// and the usage, status 2, the terminal untouched.
TEST_F(Lifecycle, CommandLine)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* first_line;
        const char* second_line;
    };
    const Case cases[] = {
        {{"-h"}, 0, "Usage: cordic-bench [-h | --help | --version]", "An interactive test bench"},
        {{"--help"}, 0, "Usage: cordic-bench [-h | --help | --version]", "An interactive test bench"},
        {{"--version"}, 0, "cordic-bench ", nullptr},
        {{"--colour"}, 2, "cordic-bench: unknown option '--colour'", "Usage: cordic-bench [-h | --help | --version]"},
        {{"-x", "--help"}, 2, "cordic-bench: unknown option '-x'", "Usage: cordic-bench [-h | --help | --version]"},
        {{"45"}, 2, "cordic-bench: unexpected argument '45'", "Usage: cordic-bench [-h | --help | --version]"},
        {{"-\x1b[2J"}, 2, "cordic-bench: unknown option '-\\x1b[2J'", "Usage: cordic-bench [-h | --help | --version]"},
        {{"\xc2\x9b"
          "2J\x9b"
          "2J"},
         2,
         "cordic-bench: unexpected argument '\\xc2\\x9b2J\\x9b2J'",
         "Usage: cordic-bench [-h | --help | --version]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        PtyTerminal t;
        t.start("", c.arguments);
        ExitStatus status;
        ASSERT_TRUE(t.wait_exit(status)) << t.dump();
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, c.status);
        const std::string out = t.output();
        EXPECT_EQ(out.rfind(c.first_line, 0), 0u) << out;
        const size_t end = out.find("\r\n");
        ASSERT_NE(end, std::string::npos) << out;
        if (c.second_line) {
            EXPECT_EQ(out.rfind(c.second_line, end + 2), end + 2) << out;
        }
        if (c.status == 2) {
            EXPECT_EQ(out.size(), out.find("\r\n", end + 2) + 2) << "more than two lines: " << out;
        }
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << "escape sequences written: " << out;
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

// A resize never loses what is on the screen: smaller than 80x25 it shows
// the part that holds the cursor, and back at 80x25, or larger, the whole
// screen at the top left.
TEST_F(Lifecycle, ResizeKeepsTheScreen)
{
    start_at_menu();
    term.type("1");
    ASSERT_TRUE(term.wait_for_text(25, 20, degree_prompt));
    term.type("45\r");
    ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
    FullScreen screen = menu_screen();
    screen.put(25, 20, std::string(degree_prompt) + "45");
    screen.put(18, 22, "45 deg : dSin = -0.00005   dCos =  0.00001");
    screen.put(24, 25, key_prompt);
    screen.cursor_column = 54;
    screen.cursor_row = 25;

    for (const auto& [rows, columns] : {std::pair{20, 60}, {25, 80}, {40, 120}, {24, 80}, {25, 80}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        ASSERT_TRUE(resize_and_wait(term, rows, columns)) << term.dump();
        expect_shown(term, screen, rows, columns);
    }
    term.type("x");
    ASSERT_TRUE(wait_for_menu()) << term.dump();
    quit_and_expect_success();
}

// A storm of resizes behind slow output (one write to the terminal every
// 3 ms at the most; 1,000 resizes in about 2 s, with the menu drawn again now
// and then meanwhile): however many come while the bench is busy writing,
// they cost one repaint at the size of that moment, never one each, so a
// key typed after the storm acts at once, on the screen as it should be.
TEST_F(Lifecycle, ResizeStormBehindSlowOutputCostsOneRepaint)
{
    PtyTerminal::Options options;
    options.paced_output = true;
    PtyTerminal slow(options);
    slow.start();
    ASSERT_TRUE(slow.wait_until([&] { return menu_is_up(slow); })) << slow.dump() << slow.output();
    // What one repaint of the menu sends.
    ASSERT_TRUE(resize_and_wait(slow, 20, 60)) << slow.dump();
    const long before_repaint = slow.io().bytes_written;
    ASSERT_TRUE(resize_and_wait(slow, 25, 80)) << slow.dump();
    const long repaint = slow.io().bytes_written - before_repaint;

    // The slow link: a write is let through 3 ms after the one before; the
    // output is fed in, and the pace kept, a millisecond at a time.
    using clock = std::chrono::steady_clock;
    slow.hold_output();
    clock::time_point next_write = clock::now();
    auto run_paced = [&](const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = clock::now() + timeout;
        do {
            if (clock::now() >= next_write && slow.leaves_waiting() == 0) {
                slow.allow_writes(1);
                next_write = clock::now() + std::chrono::milliseconds(3);
            }
            if (slow.wait_until(done, std::chrono::milliseconds(1))) return true;
        } while (clock::now() < deadline);
        return false;
    };
    for (int i = 0; i < 1000; ++i) {
        if (i % 2)
            slow.resize(20, 60);
        else
            slow.resize(25, 80);
        if (i % 50 == 25) slow.type("x");
        run_paced([] { return false; }, std::chrono::milliseconds(2));
    }
    slow.resize(25, 80);
    const long after_storm = slow.io().bytes_written;
    const auto typed = clock::now();
    slow.type("1");
    ASSERT_TRUE(run_paced([&] { return slow.text_at(25, 20, 26) == degree_prompt; }, std::chrono::seconds(60)))
        << slow.dump();
    const double seconds = std::chrono::duration<double>(clock::now() - typed).count();
    slow.release_output();
    ASSERT_TRUE(slow.wait_idle());
    const long sent = slow.io().bytes_written - after_storm;
    std::printf("resize storm: the key after it acted in %.3f s; %ld bytes sent after it (one repaint: %ld)\n", seconds,
                sent, repaint);
    EXPECT_LT(seconds, 1.0) << "stale resizes were repainted one by one";
    EXPECT_LE(sent, 2 * repaint + 100) << "more than the repaint at the last size and the prompt";
    FullScreen screen = menu_screen();
    screen.put(25, 20, degree_prompt);
    screen.cursor_column = 51;
    screen.cursor_row = 20;
    expect_shown(slow, screen, 25, 80);
    slow.type("0\rxq");
    ExitStatus status;
    ASSERT_TRUE(slow.wait_exit(status)) << slow.dump();
    EXPECT_EQ(status.code, 0);
}

}  // namespace
