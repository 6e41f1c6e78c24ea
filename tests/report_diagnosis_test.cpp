// The diagnosis of a port's differences by pattern: one fixture port per
// fault a port is known to make, each built from the engine's results the
// way that fault would change them, and ports with two faults at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "port/trace.h"
#include "report/analysis.h"
#include "report/diagnosis.h"

namespace {

// One angle's pair in the engine's 16-bit units. The fields can also carry a bit pattern that is
// not two's complement, as the sign-magnitude port's do.
struct Value {
    int16_t sine, cosine;
};

// Non-negative values pass through. A negative one becomes its magnitude with bit 15 set: -5 gives
// 0x8005, which the int16_t holds as -32763, where two's complement would be 0xfffb.
int16_t sign_magnitude(int16_t v)
{
    return v < 0 ? static_cast<int16_t>(static_cast<uint16_t>(0x8000u | static_cast<uint16_t>(-v))) : v;
}

// A port: for each angle, what it gives, from the engine's results.
using Fault = std::function<Value(const Results& engine, uint16_t angle)>;

// Takes 32 bits and masks, so callers may pass a sum that runs past the turn. One sample late is a
// + 65535: angle 1 gives 65536 and reads entry 0, and angle 0 reads entry 65535. Three early at
// 65535 gives 65538 and reads entry 2.
Value engine_at(const Results& e, uint32_t angle)
{
    return {e.sine[angle & 0xffff], e.cosine[angle & 0xffff]};
}

// Calls the fault once per angle and marks each angle given, so every fixture is a complete dump.
// The count has to agree with the marks, hence angle_count at the end.
Results port_of(const Results& engine, const Fault& fault)
{
    Results port = empty_results();
    for (uint32_t a = 0; a < angle_count; ++a) {
        const Value v = fault(engine, static_cast<uint16_t>(a));
        port.sine[a] = v.sine;
        port.cosine[a] = v.cosine;
        port.given[a] = true;
    }
    port.count = angle_count;
    return port;
}

Value swapped(const Results& e, uint16_t a)
{
    return {e.cosine[a], e.sine[a]};
}

// Traces the angle afresh instead of altering the engine's value. The engine turns clockwise when
// z is exactly 0, so only angles that meet such a step can come out different.
Value ties_turned(const Results&, uint16_t a)
{
    const Trace t = trace_rotation(a, TieTurn::counter_clockwise);
    return {t.sine, t.cosine};
}

// The three fold edges inside the turn given one unit more sine: the fold's
// comparisons written <= instead of <.
Value edge_fault(Value v, uint16_t a)
{
    // Hits 16384, 32768 and 49152, and leaves out angle 0. The value comes in by copy, already
    // altered or not, which lets the two-fault cases wrap this around another fault.
    if (a != 0 && a % 16384 == 0) ++v.sine;
    return v;
}

struct Case {
    const char* port;
    Fault fault;
    std::vector<PatternKind> named;  // in the order the diagnosis names them
    std::string first_name;          // the first pattern's name, where it says more than its kind
};

TEST(Diagnosis, EachFaultIsNamedWithItsEvidence)
{
    cordic_init();
    const Results engine = analysis_engine_results();
    const std::vector<Case> cases = {
        {"swapped", swapped, {PatternKind::swapped}, "sine and cosine swapped"},
        {"sign-magnitude negatives",
         [](const Results& e, uint16_t a) {
             return Value{sign_magnitude(e.sine[a]), sign_magnitude(e.cosine[a])};
         },
         {PatternKind::sign_magnitude},
         ""},
        {"one's complement negatives",
         [](const Results& e, uint16_t a) {
             const Value v = engine_at(e, a);
             // The one's complement pattern of -n reads as -n - 1 in two's complement: -5 is
             // stored as 0xfffa, which is -6.
             return Value{static_cast<int16_t>(v.sine < 0 ? v.sine - 1 : v.sine),
                          static_cast<int16_t>(v.cosine < 0 ? v.cosine - 1 : v.cosine)};
         },
         {PatternKind::ones_complement},
         ""},
        {"one sample late",
         [](const Results& e, uint16_t a) { return engine_at(e, a + 65535u); },
         {PatternKind::shifted},
         "the dump 1 sample late"},
        {"three samples early",
         [](const Results& e, uint16_t a) { return engine_at(e, a + 3u); },
         {PatternKind::shifted},
         "the dump 3 samples early"},
        {"angle bit 0 lost",
         [](const Results& e, uint16_t a) { return engine_at(e, a & ~1u); },
         {PatternKind::angle_bit},
         "angle bit 0 lost (always 0)"},
        {"angle bit 15 lost",
         [](const Results& e, uint16_t a) { return engine_at(e, a & 0x7fffu); },
         {PatternKind::angle_bit},
         "angle bit 15 lost (always 0)"},
        {"angle bit 9 stuck at 1",
         [](const Results& e, uint16_t a) { return engine_at(e, a | 0x200u); },
         {PatternKind::angle_bit},
         "angle bit 9 stuck at 1"},
        {"ties turned the other way", ties_turned, {PatternKind::tie_turn}, ""},
        {"13 steps",
         [](const Results&, uint16_t a) {
             Value v{};
             // The gain must belong to the same step count, since the expected name quotes
             // cordic_gain(13) as well as the 13 steps.
             cordic_sin_cos_steps(a, 13, cordic_gain(13), v.sine, v.cosine);
             return v;
         },
         {PatternKind::member},
         "equal to the 13-step member (gain " + std::to_string(cordic_gain(13)) + ")"},
        {"an off-by-one in quadrant 2 alone",
         [](const Results& e, uint16_t a) {
             Value v = engine_at(e, a);
             // Both bounds are strict, so the fold edge at 32768 stays untouched, and only every
             // seventh angle is off, the first being 32774.
             if (a > 32768 && a < 49152 && a % 7 == 0) v.cosine = static_cast<int16_t>(v.cosine + 1);
             return v;
         },
         {PatternKind::quadrant},
         "confined to quadrant 2"},
        {"the fold's edges",
         [](const Results& e, uint16_t a) { return edge_fault(engine_at(e, a), a); },
         {PatternKind::fold_edges},
         ""},
        {"only ties, another value there",
         [](const Results& e, uint16_t a) {
             Value v = engine_at(e, a);
             // Quarter turns are skipped because they can tie too: 32768 reduces to 0, so z starts
             // at 0. Only every fifth of the remaining tie angles is moved, and the kind expected
             // is ties_only, not tie_turn.
             if (a % 16384 != 0 && trace_ties(trace_rotation(a)) > 0 && a % 5 == 0)
                 v.sine = static_cast<int16_t>(v.sine + 2);
             return v;
         },
         {PatternKind::ties_only},
         ""},
        // Two faults at once: both named.
        {"swapped in quadrant 1 and the fold's edges",
         [](const Results& e, uint16_t a) {
             // The swap covers 16385 to 32767, so the edges on either side carry the extra unit
             // alone.
             return edge_fault(a > 16384 && a < 32768 ? swapped(e, a) : engine_at(e, a), a);
         },
         {PatternKind::swapped, PatternKind::fold_edges, PatternKind::quadrant},
         ""},
        {"ties turned and the fold's edges",
         [](const Results& e, uint16_t a) { return edge_fault(ties_turned(e, a), a); },
         {PatternKind::tie_turn, PatternKind::fold_edges},
         ""},
        {"sign-magnitude and the fold's edges",
         [](const Results& e, uint16_t a) {
             // The unit is added to the encoded pattern, so at 49152, where the sine is negative,
             // it raises the magnitude: 0x8005 would become 0x8006, or -6.
             return edge_fault(Value{sign_magnitude(e.sine[a]), sign_magnitude(e.cosine[a])}, a);
         },
         {PatternKind::sign_magnitude, PatternKind::fold_edges},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        const Diagnosis d = diagnose(engine, port_of(engine, c.fault));
        // A fixture equal to the engine would test nothing. Being an assertion, this ends the
        // whole test, not just the current case.
        ASSERT_GT(d.differing, 0u);
        std::vector<PatternKind> named;
        for (const Pattern& p : d.patterns) named.push_back(p.kind);
        std::string printed;
        for (const std::string& line : diagnosis_lines(d)) printed += "\n" + line;
        // Compares the whole list, so an extra, missing or reordered pattern fails.
        EXPECT_EQ(named, c.named) << printed;
        EXPECT_EQ(d.unexplained, 0u) << printed;
        // The expectations above do not stop the test, so the list may still be empty here and
        // patterns[0] must be guarded.
        if (!c.first_name.empty() && !d.patterns.empty()) {
            EXPECT_EQ(d.patterns[0].name, c.first_name);
        }
        for (const Pattern& p : d.patterns) EXPECT_FALSE(p.evidence.empty()) << p.name;
    }
}

// Faults that follow no pattern are not forced into one: a lone unit off
// could pass for a dump a sample late or a lost bit 0 at that angle alone.
TEST(Diagnosis, ALoneFaultIsNotTakenForAPattern)
{
    cordic_init();
    const Results engine = analysis_engine_results();
    for (const uint16_t angle : {uint16_t{10923}, uint16_t{100}, uint16_t{40000}}) {
        SCOPED_TRACE(angle);
        Results port = engine;
        // The copy brings the engine's rotation along; clearing it leaves a port that states none.
        port.rotation.reset();
        port.sine[angle] = static_cast<int16_t>(port.sine[angle] + 1);
        const Diagnosis d = diagnose(engine, port);
        EXPECT_EQ(d.differing, 1u);
        EXPECT_TRUE(d.patterns.empty()) << diagnosis_lines(d).front();
        // The single line is matched word for word, including the singular "angle" for a count of
        // 1.
        EXPECT_EQ(diagnosis_lines(d), std::vector<std::string>{"no known pattern explains the 1 differing angle"});
    }
    // Equal results must give no lines at all, not even the one saying that no pattern fits.
    EXPECT_TRUE(diagnose(engine, engine).patterns.empty());
    EXPECT_TRUE(diagnosis_lines(diagnose(engine, engine)).empty());
}

}  // namespace
