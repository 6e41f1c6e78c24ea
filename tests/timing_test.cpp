// The timing screen's arithmetic on clock readings.
#include <gtest/gtest.h>

#include "app/screens.h"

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

}  // namespace
