// The screen model: cursor, attributes, scrolling, wrapping and code page
// 437 text, without a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_model.h"

namespace {

std::string row_text(const ScreenModel& screen, int row)
{
    std::string text;
    for (const Cell& cell : screen.cells[row - 1]) text += static_cast<char>(cell.character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}


TEST(ScreenModel, MoveOffTheScreenLeavesTheCursor)
{
    ScreenModel screen = make_screen_model();
    model_move(screen, 80, 25);
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}}) {
        model_move(screen, column, row);
        EXPECT_EQ(screen.column, 80) << column << "," << row;
        EXPECT_EQ(screen.row, 25) << column << "," << row;
    }
    model_move(screen, 1, 1);
    EXPECT_EQ(screen.column, 1);
    EXPECT_EQ(screen.row, 1);
}

TEST(ScreenModel, CellsKeepTheAttributeTheyWereWrittenIn)
{
    ScreenModel screen = make_screen_model();
    model_set_attribute(screen, 0x04);
    model_put(screen, 'R');
    model_set_attribute(screen, 0x1F);
    model_put(screen, 'W');
    EXPECT_EQ(screen.cells[0][0], (Cell{'R', 0x04}));
    EXPECT_EQ(screen.cells[0][1], (Cell{'W', 0x1F}));
    EXPECT_EQ(screen.cells[0][2], (Cell{' ', 0x07}));
    // Clearing blanks every cell in the current attribute and homes the cursor.
    model_move(screen, 40, 12);
    model_clear(screen);
    EXPECT_EQ(screen.cells[24][79], (Cell{' ', 0x1F}));
    EXPECT_EQ(screen.column, 1);
    EXPECT_EQ(screen.row, 1);
}

TEST(ScreenModel, NewlinePastTheLastRowScrollsUpOneRow)
{
    ScreenModel screen = make_screen_model();
    model_move(screen, 1, 1);
    model_put_text(screen, "top");
    model_set_attribute(screen, 0x04);
    model_move(screen, 1, 2);
    model_put_text(screen, "second");
    model_set_attribute(screen, 0x07);
    model_move(screen, 1, 25);
    model_put_text(screen, "bottom\nnew");
    EXPECT_EQ(row_text(screen, 1), "second");
    EXPECT_EQ(screen.cells[0][0].attribute, 0x04);  // moved with its row
    EXPECT_EQ(row_text(screen, 24), "bottom");
    EXPECT_EQ(row_text(screen, 25), "new");
    EXPECT_EQ(screen.row, 25);
    EXPECT_EQ(screen.column, 4);
    EXPECT_EQ(screen.changed_rows, (1u << 25) - 1);
}

TEST(ScreenModel, WritingPastColumn80WrapsAndCarriageReturnGoesToColumn1)
{
    ScreenModel screen = make_screen_model();
    model_move(screen, 79, 3);
    model_put_text(screen, "abc");
    EXPECT_EQ(screen.cells[2][78].character, 'a');
    EXPECT_EQ(screen.cells[2][79].character, 'b');
    EXPECT_EQ(screen.cells[3][0].character, 'c');
    EXPECT_EQ(screen.row, 4);
    EXPECT_EQ(screen.column, 2);
    model_put_text(screen, "\rX");
    EXPECT_EQ(screen.cells[3][0].character, 'X');
    // The bottom-right cell is written, then the screen scrolls.
    model_move(screen, 80, 25);
    model_put(screen, 'Z');
    EXPECT_EQ(screen.cells[23][79].character, 'Z');
    EXPECT_EQ(screen.row, 25);
    EXPECT_EQ(screen.column, 1);
}

TEST(ScreenModel, TextIsStoredInCodePage437)
{
    ScreenModel screen = make_screen_model();
    model_put_text(screen, "╔═╗║╚╝ é ☺ € \xff x");
    const uint8_t expected[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, ' ', 0x82, ' ', 0x01, ' ', '?', ' ', '?', ' ', 'x'};
    for (size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(screen.cells[0][i].character, expected[i]) << i;
}

TEST(ScreenModel, LongTextGoesThroughWhole)
{
    // Longer than the conversion buffer, with multi-byte characters across
    // its pieces: 30 box characters (90 bytes) a row for 3 rows.
    std::string text;
    for (int i = 0; i < 90; ++i) text += "═";
    ScreenModel screen = make_screen_model();
    model_put_text(screen, text.c_str());
    for (int i = 0; i < 90; ++i) EXPECT_EQ(screen.cells[i / 80][i % 80].character, 0xCD) << i;
    EXPECT_EQ(screen.cells[1][10].character, ' ');
}

}  // namespace
