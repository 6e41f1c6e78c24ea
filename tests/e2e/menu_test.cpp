// The menu: its rows and colours, and what every key does there.
#include <cstdio>
#include <string>

#include "tests/e2e/bench_screen.h"

namespace {

using namespace std::chrono_literals;

using MenuTest = BenchTest;

TEST_F(MenuTest, SixteenRowsWithRedHotKeysOverGrey)
{
    start_at_menu();
    expect_menu_alone();
    for (int row = 1; row <= 16; ++row)
        for (int column = 26; column <= 51; ++column) {
            const VTermScreenCell cell = term.cell(column, row);
            bool hot = false;
            for (const HotKeyCell& k : menu_hot_keys) hot = hot || (k.column == column && k.row == row);
            if (hot)
                EXPECT_TRUE(is_red(cell)) << "hot key at column " << column << ", row " << row;
            else
                EXPECT_TRUE(is_default_colour(cell)) << "column " << column << ", row " << row;
        }
    for (const HotKeyCell& k : menu_hot_keys) EXPECT_EQ(term.text_at(k.column, k.row, 1), std::string(1, k.letter));
    quit_and_expect_success();
}

// The three keys of each menu row open the same test; every test leads back
// to a menu drawn on a cleared screen.
TEST_F(MenuTest, DigitUpperAndLowerCaseKeysOfEachRowOpenTheSameTest)
{
    struct Row {
        const char* keys;
        int column, row;
        const char* shows;   // what the test shows first
        const char* finish;  // keys that take it back to the menu
    };
    const Row rows[] = {
        {"1Dd", 25, 20, degree_prompt, "7\rx"},   {"2Cc", 22, 20, cordic_prompt, "7\rx"},
        {"3Ll", 14, 2, series_banner[1], "\x1b"}, {"4Ss", 25, 19, statistics_banner[1], ""},
        {"5Tt", 25, 19, timing_banner[1], ""},
    };
    start_at_menu();
    for (const Row& r : rows)
        for (const char* k = r.keys; *k; ++k) {
            SCOPED_TRACE(std::string("key ") + *k);
            term.type(std::string(1, *k));
            ASSERT_TRUE(term.wait_for_text(r.column, r.row, r.shows)) << term.dump();
            if (!*r.finish) {
                // The statistics and timing tests end on their key prompt.
                ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
            }
            ASSERT_NO_FATAL_FAILURE(expect_return_to_menu(*r.finish ? r.finish : " "));
        }
    quit_and_expect_success();
}

// Escape, Enter, and keys of no row (a code above 127 among them) only draw
// the menu again; it still answers its keys afterwards.
TEST_F(MenuTest, OtherKeysRedrawTheMenu)
{
    start_at_menu();
    for (const char* key : {"\x1b", "\r", "x", "7", "0", " ", "é", "\b"}) {
        SCOPED_TRACE(std::string("key ") + key);
        term.type(key);
        ASSERT_TRUE(term.wait_idle()) << term.dump();
        ASSERT_TRUE(menu_is_up(term)) << term.dump();
        expect_menu_alone();
    }
    // Bytes that are no character in the locale are dropped on their own:
    // the key after them still counts.
    term.send_raw("\xBA\xE2\x82");
    term.type("1");
    EXPECT_TRUE(term.wait_for_text(25, 20, degree_prompt)) << term.dump();
    term.type("0\rx");
    ASSERT_TRUE(wait_for_menu());
    quit_and_expect_success();
}

// An unchanged menu drawn again sends next to nothing: the console shows
// the screen once, when it waits for the key, and curses sends only the
// cells that differ from what the terminal shows.  After a test only the
// rows it wrote beneath the menu are cleared.
TEST_F(MenuTest, RedrawSendsOnlyWhatChanged)
{
    start_at_menu();
    ASSERT_TRUE(term.wait_idle());
    auto redraw = [&](std::string_view key) {
        const ProgramIo before = term.io();
        term.type(key);
        EXPECT_TRUE(wait_for_menu()) << term.dump();
        EXPECT_TRUE(term.wait_idle());
        const ProgramIo after = term.io();
        return std::pair{after.bytes_written - before.bytes_written, after.write_calls - before.write_calls};
    };
    const auto [unmatched_bytes, unmatched_writes] = redraw("x");
    expect_menu_alone();
    term.type("1");
    ASSERT_TRUE(term.wait_for_text(25, 20, degree_prompt)) << term.dump();
    term.type("45\r");
    ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
    ASSERT_TRUE(term.wait_idle());
    const auto [after_test_bytes, after_test_writes] = redraw("x");
    expect_menu_alone();
    std::printf("menu redraw: %ld bytes in %ld writes after an unmatched key, %ld bytes in %ld writes after a test\n",
                unmatched_bytes, unmatched_writes, after_test_bytes, after_test_writes);
    // Drawn call by call and resent whole, a redraw took about 690 bytes in
    // 65 writes, either way.
    EXPECT_LE(unmatched_bytes, 16);
    EXPECT_LE(unmatched_writes, 1);
    // After a test: the cursor to row 20 and a clear to the end of the
    // screen, which curses writes in two pieces.
    EXPECT_LE(after_test_bytes, 80);
    EXPECT_LE(after_test_writes, 2);
    quit_and_expect_success();
}

}  // namespace
