// Menu choices 1 and 2: one angle, typed in degrees or CORDIC units.
#include <string>

#include "tests/e2e/bench_screen.h"

namespace {

using SingleAngleTest = BenchTest;

// Rows 17 to 25 as one of the checks leaves them before its key.
void expect_check_rows(const PtyTerminal& term, char choice, const std::string& entry, const std::string& result)
{
    const std::string prompt_row =
        choice == '1' ? at_column(25, degree_prompt + entry) : at_column(22, cordic_prompt + entry);
    EXPECT_EQ(term.row(17), "");
    EXPECT_EQ(term.row(18), "");
    EXPECT_EQ(term.row(19), "");
    EXPECT_EQ(term.row(20), prompt_row);
    EXPECT_EQ(term.row(21), "");
    EXPECT_EQ(term.row(22), at_column(18, result));
    EXPECT_EQ(term.row(23), "");
    EXPECT_EQ(term.row(24), "");
    EXPECT_EQ(term.row(25), at_column(24, key_prompt));
    for (int row = 1; row <= 16; ++row) EXPECT_EQ(term.row(row), at_column(26, menu_rows[row - 1]));
}

TEST_F(SingleAngleTest, ResultRowsBeneathTheMenu)
{
    struct Case {
        char choice;
        const char* entry;
        const char* result;
    };
    const Case cases[] = {
        {'1', "0", "0 deg : dSin =  0.00006   dCos = -0.00024"},
        {'1', "45", "45 deg : dSin = -0.00005   dCos =  0.00001"},
        {'1', "90", "90 deg : dSin =  0.00006   dCos =  0.00024"},
        {'1', "360", "360 deg : dSin =  0.00006   dCos = -0.00024"},
        {'2', "16384", "16384 CORDIC : dSin =  0.00006   dCos =  0.00024"},
        {'2', "49152", "49152 CORDIC : dSin = -0.00006   dCos = -0.00024"},
    };
    start_at_menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("choice ") + c.choice + ", entry " + c.entry);
        term.type(std::string(1, c.choice));
        ASSERT_TRUE(term.wait_for_text(c.choice == '1' ? 25 : 22, 20, c.choice == '1' ? degree_prompt : cordic_prompt))
            << term.dump();
        // The cursor waits right after the prompt.
        EXPECT_EQ(term.cursor(), (c.choice == '1' ? std::pair{51, 20} : std::pair{53, 20}));
        term.type(std::string(c.entry) + "\r");
        ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
        expect_check_rows(term, c.choice, c.entry, c.result);
        ASSERT_NO_FATAL_FAILURE(expect_return_to_menu("n"));
    }
    quit_and_expect_success();
}

// An entry that is not a whole number from 0 to 65535 is never used: it is
// refused on the row below, the field is cleared, and a valid entry then
// leaves the screen exactly as if nothing had been refused.
TEST_F(SingleAngleTest, RefusedEntryThenValidEntry)
{
    start_at_menu();
    // A line is taken whole: 0000000655359 is not 65535 cut short, and a
    // line longer than the room up to the right edge (30 characters from
    // column 51 to column 80) is refused even when it would stand for a
    // valid number.
    for (const char* bad : {"abc", "-5", "+5", "4.5", "70000", "65536", "4 5", "0x10", "1e3", "0000000655359",
                            "0000000000000000000000000000045"}) {
        SCOPED_TRACE(std::string("entry ") + bad);
        term.type("1");
        ASSERT_TRUE(term.wait_for_text(25, 20, degree_prompt)) << term.dump();
        term.type(std::string(bad) + "\r");
        ASSERT_TRUE(term.wait_for_row(21, at_column(22, refusal))) << term.dump();
        EXPECT_EQ(term.row(20), at_column(25, std::string(degree_prompt).substr(0, 25)));
        EXPECT_EQ(term.cursor(), (std::pair{51, 20}));
        EXPECT_TRUE(is_red(term.cell(22, 21)));
        term.type("45\r");
        ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
        expect_check_rows(term, '1', "45", "45 deg : dSin = -0.00005   dCos =  0.00001");
        term.type("x");
        ASSERT_TRUE(wait_for_menu()) << term.dump();
    }
    quit_and_expect_success();
}

// Editing the field: Backspace deletes, Escape clears, leading blanks and
// empty lines are skipped, trailing blanks and leading zeros are allowed (as
// many as fit the row, up to column 80), keys without a character code are
// ignored.
TEST_F(SingleAngleTest, EditingTheEntry)
{
    struct Case {
        const char* typed;
        const char* shown;  // the field when Enter is accepted
        const char* result;
        // Typed once the bench has taken what came before: an Escape with
        // a key at once after it would be Alt and that key.
        const char* then = "";
    };
    const Case cases[] = {
        {"49\b5\r", "45", "45 deg : dSin = -0.00005   dCos =  0.00001"},
        {"123\x1b", "90", "90 deg : dSin =  0.00006   dCos =  0.00024", "90\r"},
        {"\r\r  45\r", "45", "45 deg : dSin = -0.00005   dCos =  0.00001"},
        {"45  \r", "45", "45 deg : dSin = -0.00005   dCos =  0.00001"},
        {"0045\r", "0045", "45 deg : dSin = -0.00005   dCos =  0.00001"},
        {"0000000000045\r", "0000000000045", "45 deg : dSin = -0.00005   dCos =  0.00001"},
        {"00000000000000000000000000045\r", "00000000000000000000000000045",
         "45 deg : dSin = -0.00005   dCos =  0.00001"},
        {"000000000000000000000000000045\r", "000000000000000000000000000045",
         "45 deg : dSin = -0.00005   dCos =  0.00001"},  // up to column 80
    };
    start_at_menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed);
        term.type("1");
        ASSERT_TRUE(term.wait_for_text(25, 20, degree_prompt)) << term.dump();
        term.type(c.typed);
        if (*c.then) {
            ASSERT_TRUE(term.wait_idle()) << term.dump();
            term.type(c.then);
        }
        ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
        expect_check_rows(term, '1', c.shown, c.result);
        term.type("x");
        ASSERT_TRUE(wait_for_menu()) << term.dump();
    }
    // Arrows inside the field do nothing; the value typed around them counts.
    term.type("2");
    ASSERT_TRUE(term.wait_for_text(22, 20, cordic_prompt)) << term.dump();
    term.type("163");
    term.key(VTERM_KEY_LEFT);
    term.function_key(1);
    term.type("84\r");
    ASSERT_TRUE(term.wait_for_text(24, 25, key_prompt)) << term.dump();
    expect_check_rows(term, '2', "16384", "16384 CORDIC : dSin =  0.00006   dCos =  0.00024");
    term.type("x");
    ASSERT_TRUE(wait_for_menu());
    quit_and_expect_success();
}

}  // namespace
