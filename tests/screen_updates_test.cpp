// When the console shows its screen: once, whole, when the program waits for
// a key or looks for one (or asks), never call by call, so a screen drawn in
// many calls never shows half-drawn.
#include <gtest/gtest.h>

#include <string>

#include "app/screens.h"
#include "console/console.h"
#include "tests/fake_terminal.h"

namespace {

const std::string menu_top = std::string(25, ' ') + "╔═════ CORDIC Tests ═════╗" + std::string(29, ' ');
const std::string menu_bottom = std::string(25, ' ') + "╚════════════════════════╝" + std::string(29, ' ');

TEST(ScreenUpdates, TheMenuIsShownOnceAndWhole)
{
    clear_screen();
    move_cursor(1, 22);
    put_text("left by a test");
    // An unmatched key, then quit: two menus drawn, each shown once, whole;
    // never the cleared screen between them.
    fake_type("xq");
    EXPECT_EQ(run_bench(), 0);
    const auto& shown = fake_shown_screens();
    ASSERT_EQ(shown.size(), 2u);
    for (const ScreenModel& screen : shown) {
        EXPECT_EQ(fake_row(screen, 1), menu_top);
        EXPECT_EQ(fake_row(screen, 16), menu_bottom);
        EXPECT_EQ(fake_row(screen, 22), std::string(80, ' '));
        EXPECT_EQ(screen.column, 46);
        EXPECT_EQ(screen.row, 15);
    }
}

TEST(ScreenUpdates, OutputWaitsForAKeyOrAnExplicitShowing)
{
    fake_keys({});
    clear_screen();
    put_text("one");
    move_cursor(1, 2);
    put_text("two");
    EXPECT_TRUE(fake_shown_screens().empty());
    show_screen();
    ASSERT_EQ(fake_shown_screens().size(), 1u);
    EXPECT_EQ(fake_row(2).substr(0, 3), "two");
    put_char('!');
    EXPECT_EQ(fake_shown_screens().size(), 1u);
    EXPECT_FALSE(key_waiting());  // looking for a key shows it too
    ASSERT_EQ(fake_shown_screens().size(), 2u);
    EXPECT_EQ(fake_row(2).substr(0, 4), "two!");
}

// The menu draws its box in light grey and its hot keys in red whatever
// colour was current, on a screen cleared in that colour, and leaves that
// colour current again: what a test writes after it is in the colour it had.
TEST(ScreenUpdates, TheMenuPutsBackTheColourItFound)
{
    constexpr uint8_t yellow_on_blue = 0x1E;
    set_attribute(yellow_on_blue);
    fake_type("x");
    EXPECT_EQ(show_menu(), 'x');
    EXPECT_EQ(get_attribute(), yellow_on_blue);
    const ScreenModel& shown = fake_screen();
    EXPECT_EQ(shown.cells[0][25].attribute, 0x07) << "the box";
    EXPECT_EQ(shown.cells[2][42].attribute, 0x04) << "the hot key D";
    EXPECT_EQ(shown.cells[2][41].attribute, 0x07) << "beside the hot key";
    EXPECT_EQ(shown.cells[20][0].attribute, yellow_on_blue) << "the cleared screen";
    set_attribute(0x07);
}

}  // namespace
