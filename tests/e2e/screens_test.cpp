// Menu choices 3 to 5: the degree series, the error statistics and the
// timing comparison.
#include <regex>
#include <string>

#include "tests/e2e/bench_screen.h"

namespace {

using SeriesTest = BenchTest;
using StatisticsTest = BenchTest;
using TimingTest = BenchTest;

const char* const first_lines[5] = {
    "  0 deg : dSin =  0.00006   dCos = -0.00024", "  1 deg : dSin = -0.00025   dCos =  0.00021",
    "  2 deg : dSin = -0.00026   dCos =  0.00012", "  3 deg : dSin = -0.00003   dCos =  0.00003",
    "  4 deg : dSin = -0.00007   dCos =  0.00001",
};

TEST_F(SeriesTest, OneLinePerKeyOnAClearedScreen)
{
    start_at_menu();
    term.type("3");
    ASSERT_TRUE(term.wait_for_row(5, first_lines[0])) << term.dump();
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(term.row(row), at_column(14, series_banner[row - 1]));
    EXPECT_EQ(term.row(4), "");
    for (int row = 6; row <= 25; ++row) EXPECT_EQ(term.row(row), "") << term.dump();
    EXPECT_EQ(term.cursor(), (std::pair{1, 6}));
    // Any key but Escape shows the next line, not only the space bar.
    const char* keys[] = {" ", "x", "\r", "5"};
    for (int d = 1; d <= 4; ++d) {
        ASSERT_TRUE(term.wait_idle());
        EXPECT_EQ(term.row(5 + d), "") << "line " << d << " came before its key";
        term.type(keys[d - 1]);
        ASSERT_TRUE(term.wait_for_row(5 + d, first_lines[d])) << term.dump();
    }
    for (int d = 0; d < 5; ++d) EXPECT_EQ(term.row(5 + d), first_lines[d]);
    ASSERT_NO_FATAL_FAILURE(expect_return_to_menu("\x1b"));
    quit_and_expect_success();
}

TEST_F(SeriesTest, EscapeAfterTheFirstLineReturnsToTheMenu)
{
    start_at_menu();
    term.type("l");
    ASSERT_TRUE(term.wait_for_row(5, first_lines[0])) << term.dump();
    ASSERT_TRUE(term.wait_idle());
    EXPECT_EQ(term.row(6), "");
    ASSERT_NO_FATAL_FAILURE(expect_return_to_menu("\x1b"));
    quit_and_expect_success();
}

// After row 25 the screen scrolls and the banner goes off the top; ninety
// keys list 0 to 89 degrees and the key after the last line ends the list.
TEST_F(SeriesTest, ScrollsAfterTwentyOneLinesAndEndsAfterEightyNine)
{
    start_at_menu();
    term.type("L");
    ASSERT_TRUE(term.wait_for_row(5, first_lines[0])) << term.dump();
    for (int d = 1; d <= 20; ++d) {
        term.type(" ");
        ASSERT_TRUE(term.wait_until([&] { return is_series_line(term.row(d < 20 ? 5 + d : 24), d); })) << term.dump();
    }
    // The line for 20 degrees was written on row 25 and its newline scrolled
    // the screen by one row.
    EXPECT_EQ(term.row(1), at_column(14, series_banner[1])) << term.dump();
    EXPECT_EQ(term.row(2), at_column(14, series_banner[2]));
    EXPECT_EQ(term.row(3), "");
    EXPECT_EQ(term.row(4), first_lines[0]);
    EXPECT_TRUE(is_series_line(term.row(24), 20));
    EXPECT_EQ(term.row(25), "");
    for (int d = 21; d <= 89; ++d) {
        term.type(" ");
        ASSERT_TRUE(term.wait_until([&] { return is_series_line(term.row(24), d); })) << "line " << d << term.dump();
    }
    // 66 to 89 fill rows 1 to 24; the banner is long gone.
    for (int row = 1; row <= 24; ++row) EXPECT_TRUE(is_series_line(term.row(row), 65 + row)) << term.dump();
    EXPECT_EQ(term.row(25), "");
    ASSERT_TRUE(term.wait_idle());
    EXPECT_FALSE(menu_is_up(term));
    ASSERT_NO_FATAL_FAILURE(expect_return_to_menu(" "));
    quit_and_expect_success();
}

TEST_F(StatisticsTest, FullRunShowsSixtyFourDotsAndTheReport)
{
    start_at_menu();
    term.type("4");
    ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
    for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1]));
    EXPECT_EQ(term.row(17), "");
    for (int row = 18; row <= 20; ++row) EXPECT_EQ(term.row(row), at_column(25, statistics_banner[row - 18]));
    EXPECT_EQ(term.row(21), std::string(64, '.'));
    EXPECT_EQ(term.row(22), "");
    EXPECT_EQ(term.row(23), at_column(15, "Worst error =  0.00064  Average error =  0.00011"));
    EXPECT_EQ(term.row(24), "");
    EXPECT_EQ(term.row(25), at_column(24, key_prompt));
    ASSERT_NO_FATAL_FAILURE(expect_return_to_menu("x"));
    quit_and_expect_success();
}

// Escape typed together with the choice is seen at the first dot: the run
// ends at once with no report and no prompt, straight back to the menu.
TEST_F(StatisticsTest, EscapeAbandonsTheRun)
{
    start_at_menu();
    term.type("s\x1b");
    ASSERT_TRUE(
        term.wait_until([&] { return term.row(19) == at_column(25, statistics_banner[1]) || menu_is_up(term); }));
    ASSERT_NO_FATAL_FAILURE(expect_return_to_menu(""));  // no key: the Escape was enough
    quit_and_expect_success();
}

// Any other key during the run is taken at the next dot and thrown away: the
// run goes on to its report, and the prompt still waits for a key of its own.
TEST_F(StatisticsTest, OtherKeysDuringTheRunAreSwallowed)
{
    start_at_menu();
    term.type("Sx");
    ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
    EXPECT_EQ(term.row(21), std::string(64, '.'));
    EXPECT_EQ(term.row(23), at_column(15, "Worst error =  0.00064  Average error =  0.00011"));
    ASSERT_TRUE(term.wait_idle());
    EXPECT_EQ(term.row(25), at_column(24, key_prompt)) << "the swallowed key ended the prompt";
    term.type(" ");
    ASSERT_TRUE(wait_for_menu()) << term.dump();
    quit_and_expect_success();
}

TEST_F(TimingTest, TwoTimesInHundredthsAndOnePerCallBeneathTheMenu)
{
    start_at_menu();
    term.type("5");
    ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
    for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1]));
    EXPECT_EQ(term.row(18), at_column(25, timing_banner[0]));
    EXPECT_EQ(term.row(19), at_column(25, timing_banner[1]));
    EXPECT_EQ(term.row(20), at_column(25, timing_banner[2]));
    EXPECT_EQ(term.row(21), "");
    EXPECT_TRUE(std::regex_match(term.row(22), std::regex(R"(1000 iterations, CORDIC sin/cos = -?\d{1,5} hundSecs)")))
        << term.row(22);
    EXPECT_TRUE(std::regex_match(term.row(23), std::regex(R"(1000 iterations, C's sin/cos = -?\d{1,5} hundSecs)")))
        << term.row(23);
    // The finer figure, from about 0.2 s of both: nanoseconds per call.
    std::smatch per_call;
    const std::string row_24 = term.row(24);
    ASSERT_TRUE(std::regex_match(row_24, per_call, std::regex(R"(per call: CORDIC (\d+\.\d) ns, C's (\d+\.\d) ns)")))
        << row_24;
    EXPECT_GT(std::stod(per_call[1]), 0.0) << row_24;
    EXPECT_GT(std::stod(per_call[2]), 0.0) << row_24;
    EXPECT_EQ(term.row(25), at_column(24, key_prompt));
    ASSERT_NO_FATAL_FAILURE(expect_return_to_menu("t"));
    quit_and_expect_success();
}

}  // namespace
