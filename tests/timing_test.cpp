// The timing screen: the arithmetic on clock readings, and what it shows
// when.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/screens.h"
#include "cordic/cordic.h"
#include "hexagon/hexagon.h"
#include "tests/fake_terminal.h"

namespace {

ClockReading at(int hour, int minute, int second, int hundredths)
{
    return {static_cast<uint8_t>(minute), static_cast<uint8_t>(hour), static_cast<uint8_t>(hundredths),
            static_cast<uint8_t>(second)};
}

TEST(ElapsedHundredths, DifferenceOfTwoReadingsInSixteenBits)
{
    struct Case {
        ClockReading start, end;
        int16_t elapsed;
        const char* why;
    };
    const Case cases[] = {
        {at(12, 0, 0, 5), at(12, 0, 0, 5), 0, "two readings within the same tick"},
        {at(9, 59, 59, 99), at(10, 0, 1, 22), 123, "across an hour"},
        {at(23, 59, 59, 50), at(0, 0, 0, 50), 10852, "one second across midnight, not corrected for the new day"},
        {at(23, 59, 59, 99), at(0, 0, 0, 0), 10753, "one hundredth across midnight"},
        {at(0, 0, 0, 0), at(0, 5, 27, 68), -32768, "32,768 hundredths wrap round in 16 bits"},
        {at(0, 0, 0, 0), at(0, 5, 27, 67), 32767, "the longest span that does not wrap"},
        {at(10, 0, 0, 1), at(10, 0, 0, 0), -1, "a clock that went back"},
    };
    for (const Case& c : cases) EXPECT_EQ(elapsed_hundredths(c.start, c.end), c.elapsed) << c.why;
}

// Each measurement starts with what came before it on the terminal: the
// banner before the 1,000-call loops, rows 22 and 23 before the finer one.
// Row 24 gives both routines in nanoseconds per call, above zero.
TEST(TimingScreen, RowsShowBeforeEachMeasurementAndRow24PerCall)
{
    clear_screen();
    fake_type(" ");
    timing_comparison();
    const auto& shown = fake_shown_screens();
    const std::string blank(80, ' ');
    const bool banner_first = std::any_of(shown.begin(), shown.end(), [&](const ScreenModel& s) {
        return fake_row(s, 19).find("Timing") != std::string::npos && fake_row(s, 22) == blank;
    });
    EXPECT_TRUE(banner_first) << "the banner did not show before the timing";
    const bool rows_first = std::any_of(shown.begin(), shown.end(), [&](const ScreenModel& s) {
        return fake_row(s, 23).rfind("1000 iterations, C's sin/cos = ", 0) == 0 && fake_row(s, 24) == blank;
    });
    EXPECT_TRUE(rows_first) << "rows 22 and 23 did not show before the finer measurement";

    const std::regex row_22(R"(1000 iterations, CORDIC sin/cos = -?\d{1,5} hundSecs *)");
    const std::regex row_23(R"(1000 iterations, C's sin/cos = -?\d{1,5} hundSecs *)");
    const std::regex row_24(R"(per call: CORDIC (\d+\.\d) ns, C's (\d+\.\d) ns *)");
    EXPECT_TRUE(std::regex_match(fake_row(22), row_22)) << fake_row(22);
    EXPECT_TRUE(std::regex_match(fake_row(23), row_23)) << fake_row(23);
    const std::string per_call = fake_row(24);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(per_call, m, row_24)) << per_call;
    EXPECT_GT(std::stod(m[1]), 0.0) << per_call;
    EXPECT_GT(std::stod(m[2]), 0.0) << per_call;
    EXPECT_EQ(fake_row(25), std::string(23, ' ') + "Press a key to continue ......" + std::string(27, ' '));
}

// Each timed row times the routine it names: row 22's routine leaves the
// fixed-point vertices and row 23's the floating-point ones, on a hexagon
// where the two differ (on the screen's own they agree).
TEST(TimingScreen, EachRowTimesTheRoutineItNames)
{
    cordic_init();
    auto vertices_of = [](HexagonRoutine routine) {
        routine(-3, 7, 12345, -23456);
        return std::vector<Point16>(std::begin(hexagon_vertices), std::end(hexagon_vertices));
    };
    const std::vector<Point16> fixed = vertices_of(hexagon_cordic);
    const std::vector<Point16> floating = vertices_of(hexagon_float);
    ASSERT_NE(fixed, floating) << "this hexagon does not tell the two routines apart";
    EXPECT_STREQ(timing_rows[0].name, "CORDIC");
    EXPECT_EQ(vertices_of(timing_rows[0].routine), fixed);
    EXPECT_STREQ(timing_rows[1].name, "C's");
    EXPECT_EQ(vertices_of(timing_rows[1].routine), floating);
}

}  // namespace
