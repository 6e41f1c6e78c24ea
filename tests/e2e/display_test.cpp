// How the screen comes out on terminals and locales of different abilities.
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/bench_screen.h"

namespace {

enum class HotKeys { red, bold, reverse };

struct Display {
    const char* why;
    std::vector<std::pair<std::string, std::string>> environment;
    // The menu's first, third and last rows as this terminal shows them.
    const char* top;
    const char* third;
    const char* bottom;
    HotKeys hot_keys;
};

// The three kinds of terminal the bench adapts to: without UTF-8 the
// double-line box comes out in the terminal's line-drawing characters, never
// as blanks; without colours (NO_COLOR set, or a terminal that has none) the
// hot keys still stand out, in bold (in reverse on a terminal that has
// neither colours nor bold); with eight colours they are ANSI red,
// the rest in the terminal's default colours.
TEST(Display, MenuOnTerminalsOfDifferentAbilities)
{
    const char* const line_top = "┌───── CORDIC Tests ─────┐";
    const char* const line_third = "│  1) One Angle (Degree) │";
    const char* const line_bottom = "└────────────────────────┘";
    const Display cases[] = {
        {"screen under LANG=C",
         {{"TERM", "screen"}, {"LANG", "C"}, {"LC_ALL", "C"}},
         line_top,
         line_third,
         line_bottom,
         HotKeys::red},
        {"NO_COLOR",
         {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"NO_COLOR", "1"}},
         menu_rows[0],
         menu_rows[2],
         menu_rows[15],
         HotKeys::bold},
        {"vt100, no colours",
         {{"TERM", "vt100"}, {"LANG", "C.UTF-8"}},
         menu_rows[0],
         menu_rows[2],
         menu_rows[15],
         HotKeys::bold},
        {"sun, neither colours nor bold",
         {{"TERM", "sun"}, {"LANG", "C.UTF-8"}},
         menu_rows[0],
         menu_rows[2],
         menu_rows[15],
         HotKeys::reverse},
        {"xterm, eight colours",
         {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}},
         menu_rows[0],
         menu_rows[2],
         menu_rows[15],
         HotKeys::red},
    };
    for (const Display& c : cases) {
        SCOPED_TRACE(c.why);
        PtyTerminal::Options options;
        options.environment = c.environment;
        PtyTerminal term(options);
        term.start();
        // The last hot key drawn, and the cursor after "Enter choice :",
        // mean the menu is complete.
        auto hot = [&](const VTermScreenCell& cell) {
            switch (c.hot_keys) {
                case HotKeys::red:
                    return is_red(cell);
                case HotKeys::bold:
                    return static_cast<bool>(cell.attrs.bold);
                case HotKeys::reverse:
                    return static_cast<bool>(cell.attrs.reverse);
            }
            return false;
        };
        ASSERT_TRUE(term.wait_until([&] {
            return term.row(16) == at_column(26, c.bottom) && hot(term.cell(32, 13)) &&
                   term.cursor() == std::pair{46, 15};
        })) << term.dump()
            << term.output();
        EXPECT_EQ(term.row(1), at_column(26, c.top));
        EXPECT_EQ(term.row(3), at_column(26, c.third));
        for (const HotKeyCell& k : menu_hot_keys) {
            const VTermScreenCell cell = term.cell(k.column, k.row);
            EXPECT_TRUE(hot(cell)) << k.letter;
            if (c.hot_keys != HotKeys::red) {
                EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) << k.letter;
            }
        }
        // The letter before the Q is plain.
        const VTermScreenCell plain = term.cell(31, 13);
        EXPECT_FALSE(plain.attrs.bold);
        EXPECT_FALSE(plain.attrs.reverse);
        EXPECT_TRUE(is_default_colour(plain));
        term.type("q");
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status));
        EXPECT_EQ(status.code, 0);
    }
}

}  // namespace
