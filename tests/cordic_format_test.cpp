// The family of formats: every member's tables against the rule worked out
// again here in long double, the default member against the published
// constants and the engine, and a table of members swept angle by angle
// against a plain if/else rotation written from the rule.
#include <cordic/cordic.h>
#include <cordic/cordic_format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/cordic_reference.h"

namespace {

// A member's numbers worked out from the rule alone, in long double.
struct RuleTables {
    int64_t one = 0;
    int64_t quarter_turn = 0;
    int64_t gain = 0;
    std::vector<int64_t> arc_tan;
};

RuleTables rule_tables(int value_bits, int angle_bits, int steps)
{
    const long double half_pi = std::acos(-1.0L) / 2;
    RuleTables t;
    t.one = int64_t{1} << (value_bits - 2);
    t.quarter_turn = int64_t{1} << (angle_bits - 2);
    long double magnification = 1;
    for (int i = 0; i < steps; ++i) {
        const long double tangent = std::ldexp(1.0L, -i);
        t.arc_tan.push_back(static_cast<int64_t>(std::floor(std::atan(tangent) / half_pi * t.quarter_turn + 0.5L)));
        magnification *= std::sqrt(1 + tangent * tangent);
    }
    t.gain = static_cast<int64_t>(std::floor(t.one / magnification + 0.5L));
    return t;
}

// The largest |x| or |y| and |z| a rotation held, to check the widths the
// format states.
struct RegisterPeaks {
    int64_t value = 0;
    int64_t angle = 0;
};

// The rotation written plainly: the quadrant by comparisons, the fold, if/else
// steps in 64-bit variables (>> is arithmetic), the unfold.
void plain_sin_cos(const RuleTables& t, int angle_bits, uint64_t angle, int64_t& sine, int64_t& cosine,
                   RegisterPeaks& peaks)
{
    const uint64_t a = angle % (uint64_t{1} << angle_bits);
    const auto q = static_cast<int64_t>(a) / t.quarter_turn;
    const auto low = static_cast<int64_t>(a) % t.quarter_turn;
    const int64_t r = (q == 1 || q == 3) ? t.quarter_turn - low : low;
    int64_t x = t.gain;
    int64_t y = 0;
    int64_t z = -r;
    for (size_t i = 0; i < t.arc_tan.size(); ++i) {
        const int64_t dx = y >> i;
        const int64_t dy = x >> i;
        if (z < 0) {
            x -= dx;
            y += dy;
            z += t.arc_tan[i];
        } else {
            x += dx;
            y -= dy;
            z -= t.arc_tan[i];
        }
        peaks.value = std::max({peaks.value, std::abs(x), std::abs(y)});
        peaks.angle = std::max(peaks.angle, std::abs(z));
    }
    cosine = (q == 1 || q == 2) ? -x : x;
    sine = q >= 2 ? -y : y;
}

// Whether v fits a signed register of `bits` bits.
bool fits(int64_t v, int bits)
{
    return v >= -(int64_t{1} << (bits - 1)) && v < (int64_t{1} << (bits - 1));
}

// Every member of the supported ranges: the derived tables are the rule's.
TEST(CordicFormat, EveryMemberHoldsTheRulesTables)
{
    for (int w = CORDIC_FORMAT_MIN_BITS; w <= CORDIC_FORMAT_MAX_BITS; ++w)
        for (int p = CORDIC_FORMAT_MIN_BITS; p <= CORDIC_FORMAT_MAX_BITS; ++p)
            for (int n = CORDIC_FORMAT_MIN_STEPS; n <= CORDIC_FORMAT_MAX_STEPS; ++n) {
                CordicFormat f;
                ASSERT_EQ(cordic_format_derive(w, p, n, &f), CORDIC_FORMAT_OK);
                const RuleTables t = rule_tables(w, p, n);
                const auto where = ::testing::Message() << w << "/" << p << "/" << n;
                ASSERT_EQ(f.value_bits, w) << where;
                ASSERT_EQ(f.angle_bits, p) << where;
                ASSERT_EQ(f.steps, n) << where;
                ASSERT_EQ(f.one, t.one) << where;
                ASSERT_EQ(f.quarter_turn, t.quarter_turn) << where;
                ASSERT_EQ(f.turn, uint64_t{1} << p) << where;
                ASSERT_EQ(f.angle_mask, (uint64_t{1} << p) - 1) << where;
                ASSERT_EQ(f.gain, t.gain) << where;
                for (int i = 0; i < CORDIC_FORMAT_MAX_STEPS; ++i)
                    ASSERT_EQ(f.arc_tan[i], i < n ? t.arc_tan[static_cast<size_t>(i)] : 0) << where << " step " << i;
            }
}

// Outside the ranges the derivation names the argument and leaves the
// format alone.
TEST(CordicFormat, ArgumentsOutsideTheRangesAreRefused)
{
    struct Case {
        int w, p, n;
        CordicFormatStatus status;
    };
    const Case cases[] = {
        {7, 16, 14, CORDIC_FORMAT_BAD_VALUE_BITS}, {33, 16, 14, CORDIC_FORMAT_BAD_VALUE_BITS},
        {16, 7, 14, CORDIC_FORMAT_BAD_ANGLE_BITS}, {16, 33, 14, CORDIC_FORMAT_BAD_ANGLE_BITS},
        {16, 16, 0, CORDIC_FORMAT_BAD_STEPS},      {16, 16, 33, CORDIC_FORMAT_BAD_STEPS},
    };
    for (const Case& c : cases) {
        CordicFormat f = cordic_format_default;
        EXPECT_EQ(cordic_format_derive(c.w, c.p, c.n, &f), c.status) << c.w << "/" << c.p << "/" << c.n;
        EXPECT_EQ(f.gain, CORDIC_GAIN);
        EXPECT_EQ(f.steps, CORDIC_STEPS);
    }
}

// The default member is the engine: its constant holds the published
// tables, the derivation gives the same, and its rotation gives the
// engine's bits on every angle.
TEST(CordicFormat, TheDefaultMemberIsTheEngine)
{
    CordicFormat derived;
    ASSERT_EQ(cordic_format_derive(16, 16, 14, &derived), CORDIC_FORMAT_OK);
    for (const CordicFormat* f : {&cordic_format_default, static_cast<const CordicFormat*>(&derived)}) {
        const char* which = f == &derived ? "derived" : "constant";
        EXPECT_EQ(f->value_bits, 16) << which;
        EXPECT_EQ(f->angle_bits, 16) << which;
        EXPECT_EQ(f->steps, cordic_steps) << which;
        EXPECT_EQ(f->value_register_bits, 16) << which;
        EXPECT_EQ(f->angle_register_bits, 15) << which;
        EXPECT_EQ(f->one, expected_one) << which;
        EXPECT_EQ(f->quarter_turn, expected_one) << which;
        EXPECT_EQ(f->turn, 65536u) << which;
        EXPECT_EQ(f->angle_mask, 0xFFFFu) << which;
        EXPECT_EQ(f->gain, expected_gain) << which;
        for (int i = 0; i < CORDIC_FORMAT_MAX_STEPS; ++i)
            EXPECT_EQ(f->arc_tan[i], i < cordic_steps ? expected_arc_tan[i] : 0) << which << " step " << i;
    }
    // The default member's C++ constants, derived from its widths on their
    // own, are its constant's fields.
    const CordicFormat& d = cordic_format_default;
    EXPECT_EQ(cordic_default_value_bits, d.value_bits);
    EXPECT_EQ(cordic_default_angle_bits, d.angle_bits);
    EXPECT_EQ(cordic_default_one, d.one);
    EXPECT_EQ(cordic_default_unit * d.one, 1.0);
    EXPECT_EQ(cordic_default_turn, d.turn);
    EXPECT_EQ(cordic_default_quarter_turn, static_cast<uint32_t>(d.quarter_turn));
    EXPECT_EQ(cordic_default_half_turn, 2u * static_cast<uint32_t>(d.quarter_turn));
    EXPECT_EQ(cordic_default_angle_max, d.angle_mask);
    EXPECT_EQ(cordic_default_value_min, -(int32_t{1} << (d.value_register_bits - 1)));
    EXPECT_EQ(cordic_default_value_max, (int32_t{1} << (d.value_register_bits - 1)) - 1);
    EXPECT_EQ(cordic_default_word_max, (uint32_t{1} << d.value_register_bits) - 1);
    for (uint32_t a = 0; a < 65536; ++a) {
        const auto angle = static_cast<uint16_t>(a);
        int16_t s = 0, c = 0, fs = 0, fc = 0;
        cordic_sin_cos(angle, s, c);
        cordic_format_sin_cos16(&cordic_format_default, angle, &fs, &fc);
        ASSERT_EQ(fs, s) << "angle " << a;
        ASSERT_EQ(fc, c) << "angle " << a;
    }
}

struct Member {
    int w, p, n;
    uint64_t stride;  // every angle, or every stride-th where 2^P is too many
};

void PrintTo(const Member& m, std::ostream* os)
{
    *os << m.w << "/" << m.p << "/" << m.n;
}

class FormatMember : public ::testing::TestWithParam<Member> {};

// Every angle (or a stride of them) through the 32-bit call, the batch call
// and, where the member fits, the 16-bit calls, against the plain rotation;
// and no register beyond the widths the format states.
TEST_P(FormatMember, MatchesThePlainRotation)
{
    const Member m = GetParam();
    CordicFormat f;
    ASSERT_EQ(cordic_format_derive(m.w, m.p, m.n, &f), CORDIC_FORMAT_OK);
    const RuleTables t = rule_tables(m.w, m.p, m.n);
    const bool narrow = m.w <= CORDIC_FORMAT_MAX_BITS16 && m.p <= CORDIC_FORMAT_MAX_BITS16;

    constexpr size_t block = 4096;
    std::vector<uint32_t> angles;
    std::vector<int32_t> sines(block), cosines(block);
    std::vector<uint16_t> angles16;
    std::vector<int16_t> sines16(block), cosines16(block);
    RegisterPeaks peaks;
    const uint64_t turn = uint64_t{1} << m.p;
    for (uint64_t start = 0; start < turn; start += block * m.stride) {
        angles.clear();
        for (uint64_t a = start; a < turn && angles.size() < block; a += m.stride)
            angles.push_back(static_cast<uint32_t>(a));
        cordic_format_sin_cos_many(&f, angles.data(), sines.data(), cosines.data(), angles.size());
        if (narrow) {
            angles16.assign(angles.begin(), angles.end());
            cordic_format_sin_cos_many16(&f, angles16.data(), sines16.data(), cosines16.data(), angles16.size());
        }
        for (size_t k = 0; k < angles.size(); ++k) {
            int64_t s = 0, c = 0;
            plain_sin_cos(t, m.p, angles[k], s, c, peaks);
            int32_t one_s = 0, one_c = 0;
            cordic_format_sin_cos(&f, angles[k], &one_s, &one_c);
            ASSERT_EQ(one_s, s) << "angle " << angles[k];
            ASSERT_EQ(one_c, c) << "angle " << angles[k];
            ASSERT_EQ(sines[k], s) << "angle " << angles[k] << " (many)";
            ASSERT_EQ(cosines[k], c) << "angle " << angles[k] << " (many)";
            if (narrow) {
                ASSERT_EQ(sines16[k], s) << "angle " << angles[k] << " (16-bit many)";
                ASSERT_EQ(cosines16[k], c) << "angle " << angles[k] << " (16-bit many)";
                int16_t s16 = 0, c16 = 0;
                cordic_format_sin_cos16(&f, angles16[k], &s16, &c16);
                ASSERT_EQ(s16, s) << "angle " << angles[k] << " (16-bit)";
                ASSERT_EQ(c16, c) << "angle " << angles[k] << " (16-bit)";
            }
        }
    }
    EXPECT_TRUE(fits(peaks.value + 1, f.value_register_bits)) << peaks.value;
    EXPECT_TRUE(fits(-t.quarter_turn, f.angle_register_bits));
    EXPECT_TRUE(fits(peaks.angle, f.angle_register_bits)) << peaks.angle;
    EXPECT_LE(peaks.value, t.one + (165 * m.n + 100) / 100) << "the bound the header states";
    // An angle beyond the turn is taken modulo the turn.
    if (m.p < 32) {
        int32_t s = 0, c = 0, ws = 0, wc = 0;
        cordic_format_sin_cos(&f, 12345, &s, &c);
        cordic_format_sin_cos(&f, static_cast<uint32_t>(12345 + turn), &ws, &wc);
        EXPECT_EQ(ws, s);
        EXPECT_EQ(wc, c);
    }
}

INSTANTIATE_TEST_SUITE_P(Members, FormatMember,
                         ::testing::Values(Member{16, 16, 14, 1},  // the default
                                           Member{12, 12, 10, 1}, Member{18, 18, 16, 1}, Member{24, 24, 22, 1},
                                           Member{12, 16, 14, 1},  // finer angles than values
                                           Member{20, 14, 18, 1},  // finer values than angles
                                           Member{8, 8, 6, 1},     // the smallest
                                           Member{8, 8, 32, 1},    // the most steps on the fewest bits
                                           Member{32, 32, 30, 65521}, Member{32, 32, 32, 65537}));

}  // namespace
