// The C header of golden vectors, compiled as C99 into the target's
// self-test, run against the engine and against a port with one fault.
#include <gtest/gtest.h>

#include "cordic/cordic.h"
#include "tests/golden/golden_selftest.h"

namespace {

void engine(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    cordic_sin_cos(angle, *sine, *cosine);
}

// A port that is one unit out on the cosine at one angle of the header.
constexpr uint16_t faulty_angle = 61 * 300;
void port_with_one_fault(uint16_t angle, int16_t* sine, int16_t* cosine)
{
    cordic_sin_cos(angle, *sine, *cosine);
    if (angle == faulty_angle) *cosine = static_cast<int16_t>(*cosine + 1);
}

TEST(GoldenHeader, TheEnginePassesItsOwnSelfTestAndAFaultIsFound)
{
    cordic_init();
    EXPECT_EQ(cordic_golden_stride(), 61u);
    EXPECT_EQ(cordic_golden_rows(), (65536u + 60) / 61);
    EXPECT_EQ(cordic_golden_selftest(engine), 0);
    EXPECT_EQ(cordic_golden_selftest(port_with_one_fault), faulty_angle + 1);
}

}  // namespace
