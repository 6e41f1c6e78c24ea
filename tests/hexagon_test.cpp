#include "hexagon/hexagon.h"
#include "hexagon/turns.h"

#include <gtest/gtest.h>

#include <random>

#include "cordic/cordic.h"

// Shows a vertex as (x, y) in failure messages.
void PrintTo(const Point16& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

struct Variant {
    const char* name;
    HexagonRoutine routine;
    bool (*available)() = nullptr;  // none: every processor runs it
};

void PrintTo(const Variant& v, std::ostream* os)
{
    *os << v.name;
}

class Hexagon : public ::testing::TestWithParam<Variant> {
protected:
    static void SetUpTestSuite() { cordic_init(); }

    // Fills the buffer with a pattern first, so that an entry the routine
    // forgot to write shows up.
    static void run(int16_t cx, int16_t cy, int16_t sx, int16_t sy)
    {
        for (Point16& p : hexagon_vertices) p = {-12345, -12345};
        GetParam().routine(cx, cy, sx, sy);
    }
};

TEST_P(Hexagon, TimingWorkloadGivesTheSevenVertices)
{
    run(320, 240, 400, 305);
    const Point16 expected[7] = {{400, 305}, {304, 342}, {224, 277}, {240, 175}, {336, 138}, {416, 203}, {400, 305}};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(hexagon_vertices[k], expected[k]) << "vertex " << k;
}

// On the non-negative grid that the bench draws on.  (The rounding rule,
// add 0.5 and truncate toward zero, moves a negative floating-point
// coordinate one unit toward zero, so a negative centre is not kept exactly
// by hexagon_float.)
TEST_P(Hexagon, StartAtTheCentreStaysThere)
{
    for (const Point16 centre : {Point16{0, 0}, Point16{320, 240}, Point16{32767, 1}}) {
        run(centre.x, centre.y, centre.x, centre.y);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(hexagon_vertices[k], centre) << "vertex " << k;
    }
}

// Any int16 arguments, the extremes included, are valid: the last entry
// closes the outline on the start point, and (under the sanitizers) no
// intermediate value overflows.
TEST_P(Hexagon, LastEntryClosesTheOutlineForAnyArguments)
{
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> any16(-32768, 32767);
    const int16_t extremes[] = {-32768, -1, 0, 1, 32767};
    auto check = [](int16_t sx, int16_t sy) {
        EXPECT_EQ(hexagon_vertices[0], (Point16{sx, sy}));
        EXPECT_EQ(hexagon_vertices[6], (Point16{sx, sy}));
    };
    for (int16_t cx : extremes)
        for (int16_t sx : extremes) {
            run(cx, cx, sx, static_cast<int16_t>(-sx - 1));
            check(sx, static_cast<int16_t>(-sx - 1));
        }
    for (int i = 0; i < 2000; ++i) {
        const auto cx = static_cast<int16_t>(any16(random)), cy = static_cast<int16_t>(any16(random));
        const auto sx = static_cast<int16_t>(any16(random)), sy = static_cast<int16_t>(any16(random));
        run(cx, cy, sx, sy);
        check(sx, sy);
    }
}

// The floating-point routine turns the unrounded point and rounds each
// stored vertex once, so its vertices are the start turned by 60 k degrees
// and rounded: about the origin from (1000, 0), (500, 866.03), (-500,
// 866.03), (-1000, 0), (-500, -866.03), (500, -866.03), each coordinate
// plus 0.5 truncated toward zero.  Turning the rounded points instead ends
// the third turn at -998.98, not -1000.
TEST(HexagonFloat, EachTurnStartsFromTheUnroundedPoint)
{
    hexagon_float(0, 0, 1000, 0);
    const Point16 expected[7] = {{1000, 0}, {500, 866}, {-499, 866}, {-999, 0}, {-499, -865}, {500, -865}, {1000, 0}};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(hexagon_vertices[k], expected[k]) << "vertex " << k;
}

// The fixed-point routine turns offsets from the centre; the method turns
// the stored points.  Written plainly here, the method must give the same
// seven vertices for any arguments.
void reference_hexagon_cordic(int16_t cx, int16_t cy, int16_t sx, int16_t sy, Point16 (&out)[7])
{
    int16_t s;
    int16_t c;
    cordic_sin_cos(10923, s, c);
    out[0] = out[6] = {sx, sy};
    int16_t x = sx;
    int16_t y = sy;
    for (int k = 1; k <= 5; ++k) {
        const int32_t dx = static_cast<int16_t>(x - cx);
        const int32_t dy = static_cast<int16_t>(y - cy);
        x = static_cast<int16_t>(static_cast<int16_t>((dx * c - dy * s + 8192) >> 14) + cx);
        y = static_cast<int16_t>(static_cast<int16_t>((dx * s + dy * c + 8192) >> 14) + cy);
        out[k] = {x, y};
    }
}

// Every form of the fixed-point routine, on every combination of extreme
// arguments (where the sums reach their largest magnitudes and the offsets
// wrap) and on a large random set.
class HexagonCordicForm : public ::testing::TestWithParam<Variant> {
protected:
    static void SetUpTestSuite() { cordic_init(); }
};

TEST_P(HexagonCordicForm, TurningOffsetsGivesTheSameVerticesAsTurningPoints)
{
    if (GetParam().available != nullptr && !GetParam().available())
        GTEST_SKIP() << "this processor cannot run the " << GetParam().name << " form";
    std::mt19937 random(7);
    std::uniform_int_distribution<int> any16(-32768, 32767);
    const int16_t extremes[] = {-32768, -32767, -1, 0, 1, 32766, 32767};
    auto check = [](int16_t cx, int16_t cy, int16_t sx, int16_t sy) {
        Point16 expected[7];
        reference_hexagon_cordic(cx, cy, sx, sy, expected);
        for (Point16& p : hexagon_vertices) p = {-12345, -12345};
        GetParam().routine(cx, cy, sx, sy);
        for (int k = 0; k < 7; ++k)
            ASSERT_EQ(hexagon_vertices[k], expected[k])
                << "vertex " << k << " of " << cx << "," << cy << " " << sx << "," << sy;
    };
    for (int16_t cx : extremes)
        for (int16_t cy : extremes)
            for (int16_t sx : extremes)
                for (int16_t sy : extremes) check(cx, cy, sx, sy);
    for (int i = 0; i < 200000; ++i)
        check(static_cast<int16_t>(any16(random)), static_cast<int16_t>(any16(random)),
              static_cast<int16_t>(any16(random)), static_cast<int16_t>(any16(random)));
}

const Variant fixed_point_forms[] = {
    {"as_built", hexagon_cordic},
    {"portable", hexagon_cordic_portable},
#if defined(__x86_64__)
    {"sse2", hexagon_cordic_sse2},
    {"avx512", hexagon_cordic_avx512, hexagon_has_avx512_turn},
#endif
};

INSTANTIATE_TEST_SUITE_P(EveryForm, HexagonCordicForm, ::testing::ValuesIn(fixed_point_forms),
                         [](const ::testing::TestParamInfo<Variant>& param_info) {
                             return std::string(param_info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(BothRoutines, Hexagon,
                         ::testing::Values(Variant{"cordic", hexagon_cordic},
                                           Variant{"cordic_portable", hexagon_cordic_portable},
                                           Variant{"float", hexagon_float}),
                         [](const ::testing::TestParamInfo<Variant>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
