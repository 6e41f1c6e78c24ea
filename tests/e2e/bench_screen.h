// Shared expectations about the bench's screens, for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/e2e/pty_terminal.h"

// The menu as the bench draws it: line n at column 26, row n.
inline const char* const menu_rows[16] = {
    "╔═════ CORDIC Tests ═════╗", "║                        ║", "║  1) One Angle (Degree) ║",
    "║                        ║", "║  2) One Angle (CORDIC) ║", "║                        ║",
    "║  3) List Series        ║", "║                        ║", "║  4) Statistics         ║",
    "║                        ║", "║  5) Time Test          ║", "║                        ║",
    "║  6) Quit               ║", "║                        ║", "║  Enter choice :        ║",
    "╚════════════════════════╝",
};

struct HotKeyCell {
    int column;
    int row;
    char letter;
};

inline constexpr HotKeyCell menu_hot_keys[6] = {{43, 3, 'D'}, {43, 5, 'C'},  {32, 7, 'L'},
                                                {32, 9, 'S'}, {32, 11, 'T'}, {32, 13, 'Q'}};

// `text` placed at `column`, as a whole row reads (leading blanks, no
// trailing ones).
inline std::string at_column(int column, const std::string& text)
{
    return std::string(column - 1, ' ') + text;
}

inline bool is_red(const VTermScreenCell& cell)
{
    return VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == 1;
}

inline bool is_default_colour(const VTermScreenCell& cell)
{
    return VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

// The fully drawn menu: its last row, the red Q and the cursor after
// "Enter choice :".
inline bool menu_is_up(const PtyTerminal& term)
{
    return term.row(16) == at_column(26, menu_rows[15]) && term.row(15) == at_column(26, menu_rows[14]) &&
           term.text_at(32, 13, 1) == "Q" && term.cursor() == std::pair{46, 15};
}

// The line modes that a shell relies on are as they were before the bench.
inline void expect_modes_restored(const PtyTerminal& term)
{
    const termios now = term.current_modes();
    const termios& before = term.initial_modes();
    const tcflag_t local = ICANON | ECHO | ISIG | IEXTEN;
    EXPECT_EQ(now.c_lflag & local, before.c_lflag & local) << "local modes not restored";
    EXPECT_EQ(now.c_iflag & (ICRNL | IXON), before.c_iflag & (ICRNL | IXON)) << "input modes not restored";
    EXPECT_EQ(now.c_oflag & (OPOST | ONLCR), before.c_oflag & (OPOST | ONLCR)) << "output modes not restored";
}

// The bench on a pseudo-terminal, started and showing its menu.
class BenchTest : public ::testing::Test {
protected:
    explicit BenchTest(PtyTerminal::Options options = {}) : term(std::move(options)) {}

    void start_at_menu()
    {
        term.start();
        ASSERT_TRUE(wait_for_menu()) << "the menu did not come up\n" << term.dump() << term.output();
    }

    bool wait_for_menu()
    {
        return term.wait_until([&] { return menu_is_up(term); });
    }

    // The menu alone: every row exact and nothing below it.
    void expect_menu_alone()
    {
        for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1])) << term.dump();
        for (int row = 17; row <= 25; ++row) EXPECT_EQ(term.row(row), "") << "row " << row << "\n" << term.dump();
        EXPECT_EQ(term.cursor(), (std::pair{46, 15}));
    }

    // Sends `keys` and expects the menu back, alone on a cleared screen;
    // the pause lets anything drawn after the menu show up first.
    void expect_return_to_menu(std::string_view keys, std::chrono::milliseconds pause = std::chrono::milliseconds(30))
    {
        term.type(keys);
        ASSERT_TRUE(wait_for_menu()) << term.dump();
        term.settle(pause);
        expect_menu_alone();
    }

    void quit_and_expect_success()
    {
        term.type("q");
        ExitStatus status;
        ASSERT_TRUE(term.wait_exit(status)) << "the bench did not end on q\n" << term.dump();
        EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
        EXPECT_EQ(status.code, 0) << term.output();
    }

    PtyTerminal term;
};
