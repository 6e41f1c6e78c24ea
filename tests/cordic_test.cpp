// The engine: its tables, every form against the plain steps on every
// angle, the step sweep's rotation, the error bound and the degree
// conversion.
#include <cordic/cordic.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "form_table.h"
#include "measure/accuracy.h"
#include "table_check.h"
#include "tests/cordic_reference.h"

// Shows a form by its name in failure messages.
template <class Routine>
void PrintTo(const CordicForm<Routine>& form, std::ostream* os)
{
    *os << form.name;
}

namespace {

class Cordic : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cordic_init(); }
};

// The published constants, and the same values derived in floating point as
// cordic_init derives them.
TEST_F(Cordic, TablesAreExact)
{
    const CordicTables derived = cordic_derived_tables();
    for (const CordicTables* t : {&cordic_tables, &derived}) {
        const char* which = t == &derived ? "derived" : "published";
        EXPECT_EQ(t->one, expected_one) << which;
        EXPECT_EQ(t->round_half, expected_round_half) << which;
        EXPECT_EQ(t->half_turn, expected_half_turn) << which;
        EXPECT_EQ(t->three_quarter_turn, expected_three_quarter_turn) << which;
        EXPECT_EQ(t->gain, expected_gain) << which;
        for (int i = 0; i < cordic_steps; ++i) EXPECT_EQ(t->arc_tan[i], expected_arc_tan[i]) << which << " " << i;
        EXPECT_TRUE(tables_are_expected(*t)) << which;
    }
}

// cordic_init's check stops the program, naming the value, when what it
// derives differs from a constant: each scalar of the tables, and one entry
// of the arctangent table.
TEST(CordicInitCheck, StopsOnATableThatDiffers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Scalar {
        const char* message;
        void (*spoil)(CordicTables&);
    };
    const Scalar scalars[] = {
        {"one is 16384, but derived .* is 16385", [](CordicTables& t) { t.one = 16385; }},
        {"round_half is 8192, but derived .* is 8193", [](CordicTables& t) { t.round_half = 8193; }},
        {"half_turn is 32768, but derived .* is 32769", [](CordicTables& t) { t.half_turn = 32769; }},
        {"three_quarter_turn is 49152, but derived .* is 49153", [](CordicTables& t) { t.three_quarter_turn = 49153; }},
        {"gain is 9949, but derived .* is 9950", [](CordicTables& t) { t.gain = 9950; }},
    };
    for (const Scalar& s : scalars) {
        CordicTables wrong = cordic_derived_tables();
        s.spoil(wrong);
        EXPECT_DEATH(cordic_check_tables(wrong), std::string("tables are wrong: ") + s.message);
    }
    CordicTables wrong_arc = cordic_derived_tables();
    wrong_arc.arc_tan[7] = 82;
    EXPECT_DEATH(cordic_check_tables(wrong_arc), "tables are wrong: arc_tan\\[7\\] is 81, but derived .* is 82");
    cordic_check_tables(cordic_derived_tables());  // the right tables pass
    EXPECT_DEATH(
        cordic_check_gains([](int steps) { return static_cast<int16_t>(steps == 7 ? 9949 : cordic_gain(steps)); }),
        "tables are wrong: cordic_gain\\(7\\) is 9949, but derived .* is 9950");
    cordic_check_gains(cordic_gain);
}

// Writes how many angles cordic_sin_cos and cordic_sin_cos_many get wrong
// against the plain steps, and exits with 0 when none.
[[noreturn]] void exit_with_wrong_angles()
{
    std::vector<uint16_t> angles(65536);
    for (uint32_t a = 0; a <= 0xFFFF; ++a) angles[a] = static_cast<uint16_t>(a);
    std::vector<int16_t> sines(angles.size()), cosines(angles.size());
    cordic_sin_cos_many(angles.data(), sines.data(), cosines.data(), angles.size());
    const size_t wrong_one_call = engine_mismatches().size();
    size_t wrong_many = 0;
    for (uint32_t a = 0; a <= 0xFFFF; ++a) {
        int16_t s, c;
        reference_sin_cos(static_cast<uint16_t>(a), s, c);
        wrong_many += sines[a] != s || cosines[a] != c;
    }
    std::fprintf(stderr, "before cordic_init: %zu and %zu angles wrong\n", wrong_one_call, wrong_many);
    std::exit(wrong_one_call == 0 && wrong_many == 0 ? 0 : 1);
}

// Before cordic_init the engine is already right: the "threadsafe" death
// test runs this test alone in a new process, where nothing has called
// cordic_init.
TEST(CordicBeforeInit, EveryAngleIsRight)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_with_wrong_angles(), ::testing::ExitedWithCode(0), "before cordic_init: 0 and 0 angles wrong");
}

TEST_F(Cordic, EdgeAngles)
{
    struct Case {
        uint16_t angle;
        int16_t sine, cosine;
        const char* why;
    };
    const Case cases[] = {
        {0, -1, 16388, "zero: the residual angle is 0, so the first step turns clockwise"},
        {1, 4, 16383, "smallest positive angle"},
        {8192, 11586, 11585, "45 degrees: sine and cosine differ by one unit"},
        {10923, 14191, 8191, "60 degrees: the hexagon's turn"},
        {16383, 16383, 4, "last angle of quadrant 1"},
        {16384, 16383, -4, "quarter turn folds as quadrant 2 with r = 16384"},
        {16385, 16383, -4, "first angle past the quarter turn"},
        {32768, 1, -16388, "half turn: quadrant 3 with r = 0"},
        {49152, -16383, 4, "three quarters folds as quadrant 4 with r = 16384"},
        {65535, -4, 16383, "last angle: 16-bit negation gives r = 1"},
    };
    for (const Case& c : cases) {
        int16_t s = 0x5555;
        int16_t co = 0x5555;
        cordic_sin_cos(c.angle, s, co);
        EXPECT_EQ(s, c.sine) << c.angle << ": " << c.why;
        EXPECT_EQ(co, c.cosine) << c.angle << ": " << c.why;
    }
}

TEST_F(Cordic, SixtyDegreeRotationPassesThroughEveryStep)
{
    std::vector<ReferenceStep> trace;
    int16_t s;
    int16_t c;
    reference_sin_cos(10923, s, c, &trace);
    ASSERT_EQ(trace.size(), static_cast<size_t>(cordic_steps));
    for (int i = 0; i < cordic_steps; ++i) {
        EXPECT_EQ(trace[i].x, sixty_degree_steps[i].x) << "step " << i;
        EXPECT_EQ(trace[i].y, sixty_degree_steps[i].y) << "step " << i;
        EXPECT_EQ(trace[i].z, sixty_degree_steps[i].z) << "step " << i;
    }
    EXPECT_EQ(s, 14191);
    EXPECT_EQ(c, 8191);
}

TEST_F(Cordic, EngineMatchesPlainStepsForEveryAngle)
{
    const std::vector<ReferenceMismatch> mismatches = engine_mismatches();
    for (size_t i = 0; i < mismatches.size() && i < 5; ++i) {
        const ReferenceMismatch& m = mismatches[i];
        ADD_FAILURE() << "angle " << m.angle << ": engine (" << m.sine << ", " << m.cosine << ") plain ("
                      << m.plain_sine << ", " << m.plain_cosine << ")";
    }
    EXPECT_EQ(mismatches.size(), 0u);
}

// Every form of the engine against the plain steps on all 65,536 angles (the
// test above checks the one cordic_init chose).
class SinCosForm : public ::testing::TestWithParam<CordicForm<CordicSinCos>> {
protected:
    static void SetUpTestSuite() { cordic_init(); }
};

TEST_P(SinCosForm, MatchesPlainStepsForEveryAngle)
{
    const CordicForm<CordicSinCos>& form = GetParam();
    if (!form.available()) GTEST_SKIP() << "this processor cannot run the " << form.name << " form";
    int mismatches = 0;
    for (uint32_t a = 0; a <= 0xFFFF; ++a) {
        int16_t s, c, ref_s, ref_c;
        form.run(static_cast<uint16_t>(a), &s, &c);
        reference_sin_cos(static_cast<uint16_t>(a), ref_s, ref_c);
        if (s != ref_s || c != ref_c) {
            if (++mismatches <= 5)
                ADD_FAILURE() << "angle " << a << ": " << form.name << " (" << s << ", " << c << ") plain (" << ref_s
                              << ", " << ref_c << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, SinCosForm,
                         ::testing::ValuesIn(cordic_sin_cos_forms().begin(), cordic_sin_cos_forms().end()),
                         [](const ::testing::TestParamInfo<CordicForm<CordicSinCos>>& param_info) {
                             return std::string(param_info.param.name);
                         });

class SinCosManyForm : public ::testing::TestWithParam<CordicForm<CordicSinCosMany>> {
protected:
    static void SetUpTestSuite() { cordic_init(); }

    void SetUp() override
    {
        if (!GetParam().available()) GTEST_SKIP() << "this processor cannot run the " << GetParam().name << " form";
    }
};

TEST_P(SinCosManyForm, MatchesPlainStepsForEveryAngleInOneCall)
{
    std::vector<uint16_t> angles(65536);
    for (uint32_t a = 0; a <= 0xFFFF; ++a) angles[a] = static_cast<uint16_t>(a);
    std::vector<int16_t> sines(angles.size(), 0x5555), cosines(angles.size(), 0x5555);
    GetParam().run(angles.data(), sines.data(), cosines.data(), angles.size());
    int mismatches = 0;
    for (uint32_t a = 0; a <= 0xFFFF; ++a) {
        int16_t ref_s, ref_c;
        reference_sin_cos(static_cast<uint16_t>(a), ref_s, ref_c);
        if (sines[a] != ref_s || cosines[a] != ref_c) {
            if (++mismatches <= 5)
                ADD_FAILURE() << "angle " << a << ": (" << sines[a] << ", " << cosines[a] << ") plain (" << ref_s
                              << ", " << ref_c << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The batch works a register (or four, or eight) at a time and finishes the
// rest through a buffer: every count from 0 to 64, and counts about the
// widest form's 256 and 512, cover every way of splitting, on arrays that
// start off any register boundary and at different offsets from each other.
// Guard entries on both sides must stay as they were.
TEST_P(SinCosManyForm, EveryTailLengthOnUnalignedArrays)
{
    constexpr int16_t guard = 0x2A2A;
    constexpr size_t pad = 8;
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> any_angle(0, 0xFFFF);
    std::vector<uint16_t> pool = {0, 1, 8192, 16383, 16384, 16385, 32768, 49152, 65535};
    while (pool.size() < 64) pool.push_back(static_cast<uint16_t>(any_angle(random)));

    struct Offsets {
        size_t angles, sines, cosines;
    };
    const Offsets offsets[] = {{0, 0, 0}, {1, 3, 5}, {7, 2, 1}, {3, 0, 6}};
    std::vector<size_t> counts;
    for (size_t count = 0; count <= 64; ++count) counts.push_back(count);
    for (size_t count : {255, 256, 257, 287, 288, 289, 511, 512, 513, 799}) counts.push_back(count);
    for (const Offsets& at : offsets) {
        for (size_t count : counts) {
            std::vector<uint16_t> angle_buffer(pad + at.angles + count + pad, 0);
            std::vector<int16_t> sine_buffer(pad + at.sines + count + pad, guard);
            std::vector<int16_t> cosine_buffer(pad + at.cosines + count + pad, guard);
            uint16_t* angles = angle_buffer.data() + pad + at.angles;
            int16_t* sines = sine_buffer.data() + pad + at.sines;
            int16_t* cosines = cosine_buffer.data() + pad + at.cosines;
            for (size_t k = 0; k < count; ++k) angles[k] = pool[(k * 7 + count) % pool.size()];

            GetParam().run(angles, sines, cosines, count);

            for (size_t k = 0; k < count; ++k) {
                int16_t ref_s, ref_c;
                reference_sin_cos(angles[k], ref_s, ref_c);
                ASSERT_EQ(sines[k], ref_s) << "count " << count << ", entry " << k << ", angle " << angles[k];
                ASSERT_EQ(cosines[k], ref_c) << "count " << count << ", entry " << k << ", angle " << angles[k];
            }
            auto untouched = [&](const std::vector<int16_t>& buffer, const int16_t* first) {
                for (size_t k = 0; k < buffer.size(); ++k) {
                    const int16_t* entry = buffer.data() + k;
                    if ((entry < first || entry >= first + count) && *entry != guard) return false;
                }
                return true;
            };
            ASSERT_TRUE(untouched(sine_buffer, sines)) << "count " << count << ": a sine was written out of range";
            ASSERT_TRUE(untouched(cosine_buffer, cosines))
                << "count " << count << ": a cosine was written out of range";
        }
    }
}

std::vector<CordicForm<CordicSinCosMany>> sin_cos_many_forms_and_chosen()
{
    std::vector<CordicForm<CordicSinCosMany>> forms(cordic_sin_cos_many_forms().begin(),
                                                    cordic_sin_cos_many_forms().end());
    forms.push_back({"as_chosen", [] { return true; }, cordic_sin_cos_many});
    return forms;
}

INSTANTIATE_TEST_SUITE_P(Forms, SinCosManyForm, ::testing::ValuesIn(sin_cos_many_forms_and_chosen()),
                         [](const ::testing::TestParamInfo<CordicForm<CordicSinCosMany>>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The accuracy report's sweep runs the engine's own rotation with fewer
// steps; each count must match the plain steps, and fourteen the engine.
TEST_F(Cordic, FewerStepsMatchThePlainStepsForEveryAngle)
{
    const struct {
        int steps;
        int16_t gain;
    } gains[] = {
        {INT_MIN, 16384},
        {0, 16384},  // none: 1.0
        {1, 11585},  // 16384 / sqrt(2)
        {2, 10362},  // 16384 / sqrt(2 * 1.25)
        {cordic_steps, 9949},
        // Past fourteen the product shrinks toward 9949.23: still 9949.
        {cordic_steps + 1, 9949},
        {16, 9949},
        {17, 9949},
        {20, 9949},
        {INT_MAX, 9949},
    };
    for (const auto& row : gains) EXPECT_EQ(cordic_gain(row.steps), row.gain) << row.steps << " steps";
    for (int steps = 1; steps <= cordic_steps; ++steps) {
        const int16_t gain = cordic_gain(steps);
        int mismatches = 0;
        for (uint32_t a = 0; a <= 0xFFFF; ++a) {
            int16_t s, c, ref_s, ref_c;
            cordic_sin_cos_steps(static_cast<uint16_t>(a), steps, gain, s, c);
            reference_sin_cos(static_cast<uint16_t>(a), ref_s, ref_c, nullptr, steps, gain);
            mismatches += s != ref_s || c != ref_c;
        }
        EXPECT_EQ(mismatches, 0) << steps << " steps";
    }
    for (uint32_t a = 0; a <= 0xFFFF; a += 7) {
        int16_t s, c, s14, c14;
        cordic_sin_cos(static_cast<uint16_t>(a), s, c);
        cordic_sin_cos_steps(static_cast<uint16_t>(a), cordic_steps, 9949, s14, c14);
        ASSERT_EQ(s, s14);
        ASSERT_EQ(c, c14);
    }
}

// A step count outside 1 to 14 is taken as the nearest end of that range:
// each row is a count out of range and the count it must act as.
TEST_F(Cordic, StepCountsOutsideTheRangeAreClamped)
{
    const struct {
        int steps;
        int acts_as;
    } cases[] = {
        {0, 1}, {-1, 1}, {INT_MIN, 1}, {cordic_steps + 1, cordic_steps}, {20, cordic_steps}, {INT_MAX, cordic_steps}};
    for (const auto& row : cases) {
        // Above the range the count's own gain is the right one.
        const int16_t gain = cordic_gain(row.steps > cordic_steps ? row.steps : row.acts_as);
        for (uint32_t a = 0; a <= 0xFFFF; a += 97) {
            int16_t s, c, want_s, want_c;
            cordic_sin_cos_steps(static_cast<uint16_t>(a), row.steps, gain, s, c);
            reference_sin_cos(static_cast<uint16_t>(a), want_s, want_c, nullptr, row.acts_as, gain);
            ASSERT_EQ(s, want_s) << row.steps << " steps, angle " << a;
            ASSERT_EQ(c, want_c) << row.steps << " steps, angle " << a;
        }
    }
}

TEST_F(Cordic, EveryAngleIsWithinTheErrorBound)
{
    // Worst case over the full turn, in units of 1/16384: the first-quadrant
    // figure 0.00064 is 10.5 units; the folds mirror it into the other three.
    const double bound = 11.0 / 16384;
    double worst = 0;
    uint16_t worst_angle = 0;
    for (uint32_t a = 0; a <= 0xFFFF; ++a) {
        int16_t s, c;
        cordic_sin_cos(static_cast<uint16_t>(a), s, c);
        const double radians = a / 16384.0 * pi / 2.0;
        const double e =
            std::max(std::fabs(std::sin(radians) - s / 16384.0), std::fabs(std::cos(radians) - c / 16384.0));
        if (e > worst) {
            worst = e;
            worst_angle = static_cast<uint16_t>(a);
        }
    }
    EXPECT_LE(worst, bound) << "at angle " << worst_angle;
}

// The first quadrant measured as the statistics screen measures it: the
// mean over 32,768 differences, each figure shown with "%8.5f".
TEST_F(Cordic, FirstQuadrantWorstAndAverage)
{
    const FirstQuadrantFigures figures = first_quadrant_figures();
    char text[64];
    std::snprintf(text, sizeof text, "%8.5f %8.5f", figures.worst, figures.average);
    EXPECT_STREQ(text, " 0.00064  0.00011");
    // The screen tallies block by block; the blocks give the same figures.
    ErrorTally tally;
    for (uint32_t first = 0; first < first_quadrant_angles; first += statistics_block)
        tally_first_quadrant(tally, first, statistics_block);
    EXPECT_EQ(tally.worst, figures.worst);
    EXPECT_EQ(first_quadrant_average(tally), figures.average);
}

TEST_F(Cordic, DegreesToCordicUnits)
{
    struct Case {
        uint16_t degrees, angle;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, "zero"},
        {1, 182, "182.04 rounds down"},
        {45, 8192, "an eighth of a turn"},
        {60, 10923, "10922.67 rounds up"},
        {90, 16384, "a quarter turn"},
        {360, 0, "a full turn wraps to zero"},
        {400, 7282, "past a full turn keeps the rest"},
        {65535, 2731, "the largest entry is 182 turns and 15 degrees"},
    };
    for (const Case& c : cases) EXPECT_EQ(degrees_to_angle(c.degrees), c.angle) << c.degrees << ": " << c.why;
}

}  // namespace
