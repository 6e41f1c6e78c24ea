// Shared expectations about the bench's screens, for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pty_terminal.h"
#include "tests/utf8.h"

// The menu as the bench draws it: line n at column 26, row n.
inline const char* const menu_rows[16] = {
    "╔═════ CORDIC Tests ═════╗", "║                        ║", "║  1) One Angle (Degree) ║",
    "║                        ║", "║  2) One Angle (CORDIC) ║", "║                        ║",
    "║  3) List Series        ║", "║                        ║", "║  4) Statistics         ║",
    "║                        ║", "║  5) Time Test          ║", "║                        ║",
    "║  6) Quit               ║", "║                        ║", "║  Enter choice :        ║",
    "╚════════════════════════╝",
};

// The screens' fixed texts, as the bench writes them: the prompts of the
// two checks (column 25 and 22 of row 20), the key prompt (column 24, row
// 25), number entry's refusal (centred on the row below the field), and the
// banners of the listing (column 14, rows 1 to 3), the statistics run and
// the timing (column 25, rows 18 to 20).
inline const char* const degree_prompt = "Enter angle, in degrees : ";
inline const char* const cordic_prompt = "Enter angle, in CORDIC units : ";
inline const char* const key_prompt = "Press a key to continue ......";
inline const char* const refusal = "Enter a whole number from 0 to 65535.";
inline const char* const series_banner[3] = {
    "╔═══════════════════════════════════════════════╗",
    "║   Press <SPACE> to continue, <ESC> to quit.   ║",
    "╚═══════════════════════════════════════════════╝",
};
inline const char* const statistics_banner[3] = {
    "╔══════════════════════════╗",
    "║   Press <ESC> to quit.   ║",
    "╚══════════════════════════╝",
};
inline const char* const timing_banner[3] = {
    "╔══════════════════════════╗",
    "║   Timing .............   ║",
    "╚══════════════════════════╝",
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

// The bench's whole 80x25 screen as a test expects it, and the cursor.
struct FullScreen {
    std::vector<std::u32string> rows = std::vector<std::u32string>(25, std::u32string(80, U' '));
    int cursor_column = 1;
    int cursor_row = 1;

    // `text` at (column, row), cut at the right edge.
    void put(int column, int row, std::string_view text)
    {
        const std::u32string characters = decode_utf8(text);
        for (size_t i = 0; i < characters.size() && column - 1 + i < 80; ++i)
            rows[row - 1][column - 1 + i] = characters[i];
    }
};

// The menu alone, the cursor after "Enter choice :".
inline FullScreen menu_screen()
{
    FullScreen screen;
    for (int row = 1; row <= 16; ++row) screen.put(26, row, menu_rows[row - 1]);
    screen.cursor_column = 46;
    screen.cursor_row = 15;
    return screen;
}

// What a terminal of `rows` x `columns` shows of `screen`: on one smaller
// than 80x25, the part nearest the top left that holds the cursor; the
// terminal's rows (trailing blanks removed) and its cursor.
struct ShownPart {
    std::vector<std::string> rows;
    std::pair<int, int> cursor;
};

inline ShownPart shown_part(const FullScreen& screen, int rows, int columns)
{
    const int height = rows < 25 ? rows : 25;
    const int width = columns < 80 ? columns : 80;
    const int first_row = screen.cursor_row > height ? screen.cursor_row - height + 1 : 1;
    const int first_column = screen.cursor_column > width ? screen.cursor_column - width + 1 : 1;
    ShownPart part;
    for (int row = 1; row <= rows; ++row) {
        std::string text;
        if (row <= height) text = encode_utf8(screen.rows[first_row + row - 2].substr(first_column - 1, width));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        part.rows.push_back(text);
    }
    part.cursor = {screen.cursor_column - first_column + 1, screen.cursor_row - first_row + 1};
    return part;
}

// Until the terminal, of `rows` x `columns`, shows that part of `screen`.
inline bool wait_for_shown(PtyTerminal& term, const FullScreen& screen, int rows, int columns)
{
    const ShownPart part = shown_part(screen, rows, columns);
    return term.wait_until([&] {
        for (int row = 1; row <= rows; ++row)
            if (term.row(row) != part.rows[row - 1]) return false;
        return term.cursor() == part.cursor;
    });
}

// The terminal, of `rows` x `columns`, shows that part of `screen` now.
inline void expect_shown(const PtyTerminal& term, const FullScreen& screen, int rows, int columns)
{
    const ShownPart part = shown_part(screen, rows, columns);
    for (int row = 1; row <= rows; ++row)
        EXPECT_EQ(term.row(row), part.rows[row - 1]) << "row " << row << "\n" << term.dump();
    EXPECT_EQ(term.cursor(), part.cursor);
}

// Resizes the terminal and waits until the bench has painted anew (a resize
// always sends something) and waits for keys again.
inline bool resize_and_wait(PtyTerminal& term, int rows, int columns)
{
    const long written = term.io().bytes_written;
    term.resize(rows, columns);
    return term.wait_until([&] { return term.io().bytes_written > written; }) && term.wait_idle();
}

// A line of the degree series for `degrees`, as the listing shows it.
inline bool is_series_line(const std::string& row, int degrees)
{
    static const std::regex line(R"(( {0,2}\d{1,2}) deg : dSin = [ -]\d\.\d{5}   dCos = [ -]\d\.\d{5})");
    std::smatch m;
    return std::regex_match(row, m, line) && std::stoi(m[1]) == degrees && m[1].length() == 3;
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

// The places of the bench the end-to-end tests take it to from the menu,
// listed once: each choice's screen, and the key prompt that ends a check
// or a run.
enum class BenchPlace {
    menu,
    degree_check_prompt,
    cordic_check_prompt,
    statistics_prompt,
    timing_prompt,
    listing,
    statistics_run,
    timing_run,
    entry,
};

inline const char* place_name(BenchPlace p)
{
    switch (p) {
        case BenchPlace::menu:
            return "menu";
        case BenchPlace::degree_check_prompt:
            return "key prompt of choice 1";
        case BenchPlace::cordic_check_prompt:
            return "key prompt of choice 2";
        case BenchPlace::statistics_prompt:
            return "key prompt of choice 4";
        case BenchPlace::timing_prompt:
            return "key prompt of choice 5";
        case BenchPlace::listing:
            return "listing";
        case BenchPlace::statistics_run:
            return "statistics run";
        case BenchPlace::timing_run:
            return "timing run";
        case BenchPlace::entry:
            return "number entry";
    }
    return "?";
}

// Takes the bench from the menu to `place` and waits until it shows it: the
// number entry's prompt, the listing's first line, a check's key prompt
// (after 45 degrees, or 16384 units), the key prompt after a whole
// statistics or timing run.  For the runs themselves (statistics_run,
// timing_run) only the choice is typed: each test holds the run where it
// needs it.
inline ::testing::AssertionResult go_to_place(PtyTerminal& term, BenchPlace place)
{
    auto failed = [&](const char* what) { return ::testing::AssertionFailure() << what << "\n" << term.dump(); };
    switch (place) {
        case BenchPlace::menu:
            return ::testing::AssertionSuccess();
        case BenchPlace::entry:
            term.type("1");
            if (!term.wait_for_text(25, 20, degree_prompt)) return failed("no degree prompt");
            return ::testing::AssertionSuccess();
        case BenchPlace::listing:
            term.type("3");
            if (!term.wait_for_row(5, "  0 deg : dSin =  0.00006   dCos = -0.00024")) return failed("no first line");
            return ::testing::AssertionSuccess();
        case BenchPlace::statistics_run:
            term.type("4");
            return ::testing::AssertionSuccess();
        case BenchPlace::timing_run:
            term.type("5");
            return ::testing::AssertionSuccess();
        case BenchPlace::degree_check_prompt:
            term.type("1");
            if (!term.wait_for_text(25, 20, degree_prompt)) return failed("no degree prompt");
            term.type("45\r");
            break;
        case BenchPlace::cordic_check_prompt:
            term.type("2");
            if (!term.wait_for_text(22, 20, cordic_prompt)) return failed("no CORDIC prompt");
            term.type("16384\r");
            break;
        case BenchPlace::statistics_prompt:
            term.type("4");
            break;
        case BenchPlace::timing_prompt:
            term.type("5");
            break;
    }
    if (!term.wait_for_text(24, 25, key_prompt)) return failed("no key prompt");
    return ::testing::AssertionSuccess();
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

    // Sends `keys` and expects the menu back, alone on a cleared screen,
    // once the bench has dealt with every key and waits for the next.
    void expect_return_to_menu(std::string_view keys)
    {
        term.type(keys);
        ASSERT_TRUE(wait_for_menu()) << term.dump();
        ASSERT_TRUE(term.wait_idle()) << term.dump();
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
