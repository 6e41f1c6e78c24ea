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

// On a terminal smaller than 80x25 the part shown holds the cursor and is
// as near the top left as that allows; at 80x25 and larger it is the whole
// screen.
TEST(ScreenModel, ViewHoldsTheCursorNearestTheTopLeft)
{
    struct Case {
        int rows, columns;  // the terminal
        int column, row;    // the cursor
        ScreenView view;
        const char* why;
    };
    const Case cases[] = {
        {25, 80, 80, 25, {1, 1, 25, 80}, "80x25 shows it all"},
        {40, 120, 80, 25, {1, 1, 25, 80}, "larger shows it all, at the top left"},
        {24, 80, 46, 15, {1, 1, 24, 80}, "80x24 at the menu: rows 1 to 24"},
        {24, 80, 51, 24, {1, 1, 24, 80}, "80x24, cursor on row 24"},
        {24, 80, 54, 25, {2, 1, 24, 80}, "80x24, cursor on row 25: rows 2 to 25"},
        {20, 60, 51, 20, {1, 1, 20, 60}, "60x20 at the degree prompt"},
        {20, 60, 54, 25, {6, 1, 20, 60}, "60x20 at the key prompt"},
        {20, 60, 65, 21, {2, 6, 20, 60}, "60x20 after the 64th statistics dot"},
        {1, 1, 80, 25, {25, 80, 1, 1}, "one cell: the cursor's"},
        {0, -3, 1, 1, {1, 1, 1, 1}, "a size below 1 counts as 1"},
    };
    for (const Case& c : cases) {
        ScreenModel screen = make_screen_model();
        model_move(screen, c.column, c.row);
        const ScreenView view = model_view(screen, c.rows, c.columns);
        EXPECT_EQ(view.first_row, c.view.first_row) << c.why;
        EXPECT_EQ(view.first_column, c.view.first_column) << c.why;
        EXPECT_EQ(view.height, c.view.height) << c.why;
        EXPECT_EQ(view.width, c.view.width) << c.why;
    }
}

}  // namespace
