// How the screen comes out on terminals and locales of different abilities.
#include <string>

#include "tests/e2e/bench_screen.h"

namespace {

PtyTerminal::Options with_environment(std::vector<std::pair<std::string, std::string>> environment)
{
    PtyTerminal::Options options;
    options.environment = std::move(environment);
    return options;
}

void start_and_wait_for_row(PtyTerminal& term, int row, const std::string& text)
{
    term.start();
    ASSERT_TRUE(term.wait_for_row(row, text)) << term.dump() << term.output();
}

// Under a locale that is not UTF-8 the double-line box comes out in the
// terminal's line-drawing characters, never as blanks.
TEST(Display, LineDrawingFallbackOutsideUtf8)
{
    PtyTerminal term(with_environment({{"TERM", "screen"}, {"LANG", "C"}, {"LC_ALL", "C"}}));
    start_and_wait_for_row(term, 16, at_column(26, "└────────────────────────┘"));
    ASSERT_TRUE(term.wait_until([&] { return term.cursor() == std::pair{46, 15}; })) << term.dump();
    EXPECT_EQ(term.row(1), at_column(26, "┌───── CORDIC Tests ─────┐"));
    EXPECT_EQ(term.row(3), at_column(26, "│  1) One Angle (Degree) │"));
    for (const HotKeyCell& k : menu_hot_keys) EXPECT_TRUE(is_red(term.cell(k.column, k.row))) << k.letter;
    term.type("q");
    ExitStatus status;
    ASSERT_TRUE(term.wait_exit(status));
    EXPECT_EQ(status.code, 0);
}

// Without colours (NO_COLOR set, or a terminal that has none) the hot keys
// still stand out, in bold.
TEST(Display, HotKeysBoldWithoutColour)
{
    for (const auto& environment :
         {std::vector<std::pair<std::string, std::string>>{
              {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"NO_COLOR", "1"}},
          std::vector<std::pair<std::string, std::string>>{{"TERM", "vt100"}, {"LANG", "C.UTF-8"}}}) {
        SCOPED_TRACE(environment[0].second + (environment.size() > 2 ? " NO_COLOR" : ""));
        PtyTerminal term(with_environment(environment));
        start_and_wait_for_row(term, 16, at_column(26, menu_rows[15]));
        ASSERT_TRUE(term.wait_until([&] { return term.cell(32, 13).attrs.bold; })) << term.dump();
        for (const HotKeyCell& k : menu_hot_keys) {
            const VTermScreenCell cell = term.cell(k.column, k.row);
            EXPECT_TRUE(cell.attrs.bold) << k.letter;
            EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) << k.letter;
        }
        EXPECT_FALSE(term.cell(31, 13).attrs.bold);
        term.type("q");
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status));
        EXPECT_EQ(status.code, 0);
    }
}

// A terminal with eight colours shows the hot keys in ANSI red as well.
TEST(Display, EightColourTerminal)
{
    PtyTerminal term(with_environment({{"TERM", "xterm"}, {"LANG", "C.UTF-8"}}));
    start_and_wait_for_row(term, 16, at_column(26, menu_rows[15]));
    ASSERT_TRUE(term.wait_until([&] { return is_red(term.cell(32, 13)); })) << term.dump();
    for (const HotKeyCell& k : menu_hot_keys) EXPECT_TRUE(is_red(term.cell(k.column, k.row))) << k.letter;
    EXPECT_TRUE(is_default_colour(term.cell(31, 13)));
    term.type("q");
    ExitStatus status;
    ASSERT_TRUE(term.wait_exit(status));
    EXPECT_EQ(status.code, 0);
}

}  // namespace
