// cordic-report: its figures, the spectral ones against signals whose
// spectrum is known exactly, and the table, JSON and plot the program writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>

#include "cordic/cordic.h"
#include "report/json.h"
#include "report/plot.h"
#include "report/report.h"
#include "report/table.h"
#include "support/output.h"
#include "tests/report_run.h"

namespace {

// The report, built once for the tests that read its figures.
const Report& report()
{
    static const Report r = [] {
        cordic_init();
        return report_build(ReportRequest{});
    }();
    return r;
}

std::string formatted(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

TEST(Report, ReferenceAtKnownAngles)
{
    const Reference& ref = report().reference;
    EXPECT_EQ(ref.sine[0], 0.0L);
    EXPECT_EQ(ref.cosine[0], 1.0L);
    EXPECT_EQ(ref.sine[16384], 1.0L);
    EXPECT_LE(std::fabs(ref.cosine[16384]), ref.bound);
    EXPECT_LE(std::fabs(ref.sine[8192] - std::sqrt(0.5L)), 2 * ref.bound);
    EXPECT_LE(std::fabs(ref.sine[5461] - 0.5L), 1e-4L);  // 5461 units is just under 30 degrees
    EXPECT_LE(std::fabs(ref.sine[5461] - std::sin(5461 * 3.14159265358979323846264338327950288L / 32768)), 1e-18L);
}

// The reference unfolded from the first octant against MPFR called on every
// angle: the same long double on every angle, but the three quarter turns'
// zeros, which the unfolding makes true zeros and MPFR gives as the sine or
// cosine of pi rounded to 128 bits.
TEST(ReportReference, UnfoldedFromTheOctantItEqualsMpfrOnEveryAngle)
{
    const Reference& unfolded = report().reference;
    const Reference direct = reference_compute_on_every_angle();
    ASSERT_EQ(unfolded.sine.size(), angle_count);
    ASSERT_EQ(direct.sine.size(), angle_count);
    struct Zero {
        uint32_t angle;
        const std::vector<long double> Reference::*function;
    };
    const Zero zeros[] = {{16384, &Reference::cosine}, {32768, &Reference::sine}, {49152, &Reference::cosine}};
    uint32_t differing = 0;
    for (const auto function : {&Reference::sine, &Reference::cosine}) {
        for (uint32_t a = 0; a < angle_count; ++a) {
            const long double u = (unfolded.*function)[a];
            const long double d = (direct.*function)[a];
            bool zero = false;
            for (const Zero& z : zeros) zero = zero || (z.angle == a && z.function == function);
            if (zero) {
                EXPECT_EQ(u, 0.0L) << a;
                EXPECT_FALSE(std::signbit(u)) << a;
                EXPECT_NE(d, 0.0L) << a;
                EXPECT_LE(std::fabs(d), unfolded.bound) << a;
            } else if (u != d) {
                ++differing;
                ADD_FAILURE() << "angle " << a << ": " << static_cast<double>(u) << " unfolded, "
                              << static_cast<double>(d) << " from MPFR";
                if (differing == 10) return;
            }
        }
    }
}

// A pair of doubles decides the long double only when nothing within the
// bound of it rounds otherwise: a tie between two long doubles (1 and
// 1 + 2^-63, 0.75 and 0.75 + 2^-64) within reach leaves it undecided, as
// does 0, whose neighbours round to either side.
TEST(ReportReference, APairDecidesOnlyAwayFromATie)
{
    const long double bound = reference_pair_bound;
    ASSERT_GT(bound, 0x1p-102L);  // the pairs' own error
    ASSERT_LT(bound, 0x1p-90L);
    struct Case {
        double high, low;
        bool decided;
        long double value;
    };
    const Case cases[] = {
        {1.0, 0x1p-64, false, 0},
        {1.0, 0x1p-64 + 0x1p-100, false, 0},
        {1.0, 0x1p-64 - 0x1p-100, false, 0},
        {1.0, 0x1p-64 + 0x1p-90, true, 1.0L + 0x1p-63L},
        {1.0, 0x1p-64 - 0x1p-90, true, 1.0L},
        {0.75, -0x1p-65, false, 0},
        {0.75, 0x1p-65 + 0x1p-88, true, 0.75L + 0x1p-64L},
        {0.75, 0x1p-66, true, 0.75L},
        {0.0, 0.0, false, 0},
    };
    for (const Case& c : cases) {
        long double value = -1;
        ASSERT_EQ(reference_rounded(c.high, c.low, value), c.decided) << c.high << " " << c.low;
        EXPECT_EQ(value, c.decided ? c.value : -1.0L) << c.high << " " << c.low;
    }
}

// The forms of the reference that the analysis reads: each value as two
// doubles whose sum is exact and whose high part times any 16-bit value is
// exact in double, and each value rounded to units, never from a tie.
TEST(ReportReference, TheAnalysisFormsHoldTheValuesExactly)
{
    const Reference& ref = report().reference;
    for (uint32_t a = 0; a < angle_count; ++a) {
        for (int f = 0; f < 2; ++f) {
            const long double v = f ? ref.cosine[a] : ref.sine[a];
            const double high = f ? ref.cosine_high[a] : ref.sine_high[a];
            const double low = f ? ref.cosine_low[a] : ref.sine_low[a];
            const int32_t units = f ? ref.cosine_units[a] : ref.sine_units[a];
            ASSERT_EQ(static_cast<long double>(high) + low, v) << a << (f ? " cosine" : " sine");
            for (const double factor : {32767.0, -32768.0, 16385.0})
                ASSERT_EQ(static_cast<long double>(high * factor), high * static_cast<long double>(factor)) << a;
            const long double scaled = v * 16384;
            ASSERT_NE(std::fabs(scaled - std::trunc(scaled)), 0.5L) << a << ": halfway between two units";
            ASSERT_EQ(units, std::lround(scaled)) << a;
        }
    }
}

// The first quadrant figures are the statistics screen's, computed the
// screen's way; against the reference the worst is the same to 1e-9.
TEST(Report, FirstQuadrantMatchesTheStatisticsScreen)
{
    const Report& r = report();
    EXPECT_EQ(formatted("%8.5f", r.screen.worst), " 0.00064");
    EXPECT_EQ(formatted("%8.5f", r.screen.average), " 0.00011");
    EXPECT_NEAR(std::max(r.first_quadrant.sine.worst, r.first_quadrant.cosine.worst), r.screen.worst, 1e-9);
    EXPECT_NEAR((r.first_quadrant.sine.mean_abs + r.first_quadrant.cosine.mean_abs) / 2, r.screen.average, 1e-9);
}

TEST(Report, FiguresHangTogether)
{
    const Report& r = report();
    for (const FunctionFigures* f : {&r.full.sine, &r.full.cosine}) {
        uint32_t total = 0;
        for (const uint32_t count : f->histogram) total += count;
        EXPECT_EQ(total, angle_count);
        EXPECT_EQ(f->histogram[histogram_reach], f->exact) << "the zero bin holds the exact results";
        EXPECT_LE(f->mean_abs, f->rms);
        EXPECT_LE(f->rms, f->worst);
        EXPECT_LE(f->worst, 11.0 / 16384);
        // The largest single spur cannot exceed all of them together.
        EXPECT_GE(f->spectrum.sfdr_dbc, f->spectrum.sinad_db);
    }
    // Every step more helps, and each row states its own rotation.
    ASSERT_EQ(r.sweep.size(), 14u);
    for (size_t i = 0; i < r.sweep.size(); ++i) {
        const std::optional<Rotation>& rotation = r.sweep[i].analysis.rotation;
        ASSERT_TRUE(rotation.has_value()) << i + 1 << " steps";
        EXPECT_EQ(rotation->steps, static_cast<int>(i + 1));
        EXPECT_EQ(rotation->gain, cordic_gain(rotation->steps));
        if (i > 0) {
            EXPECT_LT(r.sweep[i].analysis.sine.rms, r.sweep[i - 1].analysis.sine.rms) << i + 1 << " steps";
        }
    }
    // Exact in 16 bits: the half turn flips both signs for every angle.
    EXPECT_EQ(r.invariants.half_turn, angle_count);
    // The worst length error is where s^2 + c^2 - 1 is farthest out, which
    // the invariants find on their own.
    const double farthest = std::max(std::fabs(std::sqrt(1 + r.invariants.magnitude_min) - 1),
                                     std::fabs(std::sqrt(1 + r.invariants.magnitude_max) - 1));
    EXPECT_NEAR(r.full.pair.worst_magnitude, farthest, 1e-12);
    // The library the screens compare with is far below a unit out.
    EXPECT_LT(std::max(r.library.sine_worst, r.library.cosine_worst) * 16384, 1e-9L);
}

// Each invariant counted on results built to break it at known angles:
// zero everywhere but the sine at 270 degrees (49152, its own mirror:
// 32768 - 49152 is 49152 in the turn), the cosine at 90 degrees (16384, its
// own mirror too) and at 45 (8192).  Where each fails, with its partner:
//   sin(-a) = -sin(a)    49152 and 16384                  65534
//   cos(-a) = cos(a)     8192, 57344, 16384, 49152        65532
//   a + 180              49152, 16384, 8192, 40960        65532
//   180 - a              16384 (3 is not -3), 8192, 24576 65533
//   sin(90 - a) = cos(a) 16384, 8192, 32768               65533, 7 apart
// so a wrong partner, or a sign turned in the mirror, gives another count.
TEST(ReportInvariants, EachCountsTheAnglesWhereItHolds)
{
    Results r = empty_results();
    r.given.assign(angle_count, true);
    r.count = angle_count;
    r.sine[49152] = 5;
    r.cosine[16384] = 3;
    r.cosine[8192] = 7;
    const Invariants inv = analysis_invariants(r);
    EXPECT_EQ(inv.odd_sine, 65534u);
    EXPECT_EQ(inv.even_cosine, 65532u);
    EXPECT_EQ(inv.half_turn, 65532u);
    EXPECT_EQ(inv.mirror, 65533u);
    EXPECT_EQ(inv.complement, 65533u);
    EXPECT_EQ(inv.complement_worst, 7);
}

// With an import the plot draws the port minus the engine, each differing
// angle ticked, and the invariants are the port's.  A port one unit off in
// the sine at the fold's three edges is invisible against the reference;
// here it must stand out, and its half-turn and odd-sine pairs break.
TEST(ReportInvariants, TheImportedRoutineIsPlottedAgainstTheEngineAndItsInvariantsAreItsOwn)
{
    const Report& engine = report();
    const std::vector<uint16_t> edges{16384, 32768, 49152};
    struct Case {
        const char* name;
        std::vector<uint16_t> faults;
    };
    for (const Case& c : {Case{"equal to the engine", {}}, Case{"off at the fold's edges", edges}}) {
        SCOPED_TRACE(c.name);
        Results port = engine.engine;
        for (const uint16_t a : c.faults) ++port.sine[a];
        Report r = engine;
        r.import = ImportFigures{};
        r.import->results = &port;
        const PortDifference d = report_port_difference(r);
        EXPECT_EQ(d.differing, c.faults);
        for (uint32_t a = 0; a < angle_count; ++a) {
            const bool faulty = std::find(c.faults.begin(), c.faults.end(), a) != c.faults.end();
            ASSERT_EQ(d.sine[a], faulty ? 1 : 0) << "sine at angle " << a;
            ASSERT_EQ(d.cosine[a], 0) << "cosine at angle " << a;
        }
        const Invariants inv = analysis_invariants(port);
        EXPECT_EQ(inv.odd_sine == engine.invariants.odd_sine, c.faults.empty());
        EXPECT_EQ(inv.half_turn == engine.invariants.half_turn, c.faults.empty());
    }

    // Through the program: the table and the JSON name the imported
    // routine's invariants, and count them on the port.
    const ScratchFolder scratch;
    std::string csv = "angle,sine,cosine\n";
    for (uint32_t a = 0; a < angle_count; ++a) {
        const bool faulty = std::find(edges.begin(), edges.end(), a) != edges.end();
        csv += std::to_string(a) + "," + std::to_string(engine.engine.sine[a] + (faulty ? 1 : 0)) + "," +
               std::to_string(engine.engine.cosine[a]) + "\n";
    }
    write_file(scratch.path("edges.csv"), csv);
    const ProgramRun table =
        run_report({"--import=" + scratch.path("edges.csv"), "--plot=" + scratch.path("edges.png"), "--no-timing"});
    EXPECT_EQ(table.status, 1) << table.err;
    EXPECT_NE(table.out.find("Invariants of the imported routine over the angles given"), std::string::npos)
        << table.out;
    const ProgramRun json = run_report({"--import=" + scratch.path("edges.csv"), "--json", "--no-timing"});
    const nlohmann::json inv = nlohmann::json::parse(json.out).at("invariants");
    EXPECT_EQ(inv.at("routine"), "imported");
    EXPECT_LT(inv.at("half_turn").at("count").get<uint32_t>(), engine.invariants.half_turn);
    EXPECT_EQ(read_file(scratch.path("edges.png")).substr(1, 3), "PNG");
}

void expect_same_figures(const FunctionFigures& a, const FunctionFigures& b, const char* function)
{
    EXPECT_EQ(a.worst, b.worst) << function;
    EXPECT_EQ(a.worst_angle, b.worst_angle) << function;
    EXPECT_EQ(a.mean_abs, b.mean_abs) << function;
    EXPECT_EQ(a.rms, b.rms) << function;
    EXPECT_EQ(a.exact, b.exact) << function;
    EXPECT_EQ(a.histogram, b.histogram) << function;
    EXPECT_EQ(a.spectrum.sinad_db, b.spectrum.sinad_db) << function;
    EXPECT_EQ(a.spectrum.spur_bin, b.spectrum.spur_bin) << function;
}

// Fourteen steps from the engine's gain are the engine: the sweep's row,
// from cordic_sin_cos_steps one angle at a time, and the full turn, from
// one cordic_sin_cos_many pass, are two computations that must agree.
// The sweep's last row is the engine's figures, taken over rather than
// computed again: that holds because the rotation with fourteen steps and
// the engine's gain gives the engine's results on every angle.
TEST(Report, FourteenStepsAreTheEngine)
{
    const Results fourteen = analysis_steps_results(cordic_steps, cordic_gain(cordic_steps));
    const Results engine = analysis_engine_results();
    EXPECT_EQ(fourteen.sine, engine.sine);
    EXPECT_EQ(fourteen.cosine, engine.cosine);
    const Report& r = report();
    const Analysis& row = r.sweep.back().analysis;
    ASSERT_TRUE(row.rotation.has_value());
    ASSERT_TRUE(r.full.rotation.has_value());
    EXPECT_EQ(row.rotation->steps, r.full.rotation->steps);
    EXPECT_EQ(row.rotation->gain, r.full.rotation->gain);
    EXPECT_EQ(row.angles, r.full.angles);
    expect_same_figures(row.sine, r.full.sine, "sine");
    expect_same_figures(row.cosine, r.full.cosine, "cosine");
    EXPECT_EQ(row.pair.worst_phase_units, r.full.pair.worst_phase_units);
    EXPECT_EQ(row.pair.worst_phase_angle, r.full.pair.worst_phase_angle);
    EXPECT_EQ(row.pair.worst_magnitude_angle, r.full.pair.worst_magnitude_angle);
}

// The sweep's rows, unfolded from the first quadrant, against
// cordic_sin_cos_steps called on every angle, for every count of steps and
// a gain other than the count's own.
TEST(Report, EachSweepRowIsTheRotationOnEveryAngle)
{
    for (int steps = 1; steps <= cordic_steps; ++steps) {
        for (const int16_t gain : {cordic_gain(steps), int16_t{12345}}) {
            const Results row = analysis_steps_results(steps, gain);
            for (uint32_t a = 0; a < angle_count; ++a) {
                int16_t s, c;
                cordic_sin_cos_steps(static_cast<uint16_t>(a), steps, gain, s, c);
                ASSERT_EQ(row.sine[a], s) << steps << " steps, angle " << a;
                ASSERT_EQ(row.cosine[a], c) << steps << " steps, angle " << a;
            }
        }
    }
}

// A sweep row as the report measures it, with the signal powers taken from
// the engine's full turn and the results' buffers reused from row to row,
// is analysis_of's to the bit: in whole every figure, and with only the
// table's figures asked for those (the pair and the spectra left out).  An
// analysis of less than the turn has no powers to share: the row sums its
// own.
TEST(Report, ASweepRowIsAnalysisOfsFigureForFigure)
{
    const Report& r = report();
    Results buffers;
    for (int steps = 1; steps < cordic_steps; ++steps) {
        SCOPED_TRACE(steps);
        const int16_t gain = cordic_gain(steps);
        const Analysis expected = analysis_of(r.reference, analysis_steps_results(steps, gain));
        for (const auto& [whole, shared] : {std::pair{true, &r.full}, {false, &r.full}, {false, &r.first_quadrant}}) {
            SCOPED_TRACE(whole ? "whole" : "the table's figures");
            SCOPED_TRACE(shared == &r.full ? "powers of the full turn" : "no powers to share");
            const Analysis row = analysis_sweep_row(r.reference, *shared, steps, gain, whole, buffers);
            ASSERT_TRUE(row.rotation.has_value());
            EXPECT_EQ(row.rotation->steps, steps);
            EXPECT_EQ(row.rotation->gain, gain);
            EXPECT_EQ(row.angles, angle_count);
            for (const auto& [got, want] : {std::pair{&row.sine, &expected.sine}, {&row.cosine, &expected.cosine}}) {
                EXPECT_EQ(got->worst, want->worst);
                EXPECT_EQ(got->worst_angle, want->worst_angle);
                EXPECT_EQ(got->mean_abs, want->mean_abs);
                EXPECT_EQ(got->rms, want->rms);
                EXPECT_EQ(got->snr_db, want->snr_db);
                EXPECT_EQ(got->exact, want->exact);
                EXPECT_EQ(got->histogram, want->histogram);
                EXPECT_EQ(got->spectrum.computed, whole);
                if (!whole) continue;
                EXPECT_EQ(got->spectrum.sfdr_dbc, want->spectrum.sfdr_dbc);
                EXPECT_EQ(got->spectrum.spur_bin, want->spectrum.spur_bin);
                EXPECT_EQ(got->spectrum.sinad_db, want->spectrum.sinad_db);
            }
            if (!whole) continue;
            EXPECT_EQ(row.pair.worst_phase_units, expected.pair.worst_phase_units);
            EXPECT_EQ(row.pair.worst_phase_angle, expected.pair.worst_phase_angle);
            EXPECT_EQ(row.pair.worst_magnitude, expected.pair.worst_magnitude);
            EXPECT_EQ(row.pair.worst_magnitude_angle, expected.pair.worst_magnitude_angle);
        }
    }
}

// The program's table, from a sweep with the table's figures only, is the
// table of a report with every figure computed, byte for byte; the JSON,
// which writes every figure, refuses rows without them.
TEST(Report, TheTableIsTheSameFromTheSweepInWholeOrInPart)
{
    ReportRequest untimed;
    untimed.timing = false;
    const Report whole = report_build(untimed);
    const ScratchFolder scratch;
    Output out;
    ASSERT_TRUE(out.open(scratch.path("whole.txt"))) << out.problem();
    table_print(whole, out);
    ASSERT_TRUE(out.commit()) << out.problem();
    const ProgramRun run = run_report({"--no-timing"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == read_file(scratch.path("whole.txt"))) << run.out;

    untimed.whole_sweep = false;
    const Report part = report_build(untimed);
    EXPECT_FALSE(part.sweep.front().whole);
    EXPECT_THROW(json_summary(part), std::logic_error);
}

// A full turn of 65,536 samples made of a fundamental (one cycle), a DC
// offset that must not count, and spurs of known amplitude at known bins.
struct Tone {
    uint32_t bin;      // cycles in the turn; 32768 is the Nyquist bin
    double amplitude;  // peak
    double phase;      // radians
};

std::vector<double> synthesise(uint32_t size, double dc, const std::vector<Tone>& tones)
{
    std::vector<double> samples(size, dc);
    for (uint32_t n = 0; n < size; ++n)
        for (const Tone& t : tones) samples[n] += t.amplitude * std::cos(2 * M_PI * t.bin * n / size + t.phase);
    return samples;
}

// Mean power of a tone: a^2 / 2, or a^2 cos^2(phase) at the Nyquist bin,
// where the samples are a cos(phase) (-1)^n.
double power_of(const Tone& t, uint32_t size)
{
    return t.bin == size / 2 ? std::pow(t.amplitude * std::cos(t.phase), 2) : t.amplitude * t.amplitude / 2;
}

TEST(ReportSpectrum, FiguresOfSignalsWithAKnownSpectrum)
{
    struct Case {
        const char* why;
        double dc;
        std::vector<Tone> tones;  // the fundamental first, then the spurs
        uint32_t largest_spur;
        uint32_t size = angle_count;  // samples
    };
    const Case cases[] = {
        {"one harmonic, 60 dB down, and an offset", 0.25, {{1, 1.0, 0.3}, {3, 1e-3, 1.1}}, 3},
        {"the larger of two spurs sets the SFDR, both the SINAD", 0.0, {{1, 0.8, 0}, {5, 2e-4, 0}, {77, 5e-4, 2}}, 77},
        {"4,096 samples between transforms of 65,536: a transform of their own size",
         0.5,
         {{1, 1.0, 0}, {2048, 1e-4, 0}, {7, 3e-4, 1}},
         7,
         4096},
        {"a spur at the Nyquist bin counts once", -1.0, {{1, 1.0, -0.7}, {32768, 3e-5, 0}, {1000, 1e-5, 0.4}}, 32768},
        {"a spur beside the fundamental", 0.0, {{1, 16384.0, 0}, {2, 1.0, 0.5}}, 2},
    };
    for (const Case& c : cases) {
        const SpectralFigures f = analysis_spectral_figures(synthesise(c.size, c.dc, c.tones));
        const double signal = power_of(c.tones[0], c.size);
        double noise = 0;
        double largest = 0;
        for (size_t i = 1; i < c.tones.size(); ++i) {
            noise += power_of(c.tones[i], c.size);
            largest = std::max(largest, power_of(c.tones[i], c.size));
        }
        const double sinad = 10 * std::log10(signal / noise);
        ASSERT_TRUE(f.computed) << c.why;
        EXPECT_NEAR(f.sfdr_dbc, 10 * std::log10(signal / largest), 1e-6) << c.why;
        EXPECT_EQ(f.spur_bin, c.largest_spur) << c.why;
        EXPECT_NEAR(f.sinad_db, sinad, 1e-6) << c.why;
        EXPECT_NEAR(f.enob, (sinad - 1.76) / 6.02, 1e-6) << c.why;
    }
}

// The engine's SINAD against a computation that uses no transform: over a
// whole period, DC, cos and sin of the fundamental are orthogonal, so their
// least-squares fit is three sums, and what the fit leaves is the noise and
// distortion.
TEST(ReportSpectrum, EngineSinadAgreesWithAFitOfTheFundamental)
{
    const Report& r = report();
    const std::vector<int16_t>* sequences[2] = {&r.engine.sine, &r.engine.cosine};
    const SpectralFigures* figures[2] = {&r.full.sine.spectrum, &r.full.cosine.spectrum};
    for (int f = 0; f < 2; ++f) {
        const std::vector<int16_t>& x = *sequences[f];
        long double dc = 0, a = 0, b = 0;
        for (uint32_t n = 0; n < angle_count; ++n) {
            const long double w = 2 * M_PI * n / angle_count;
            dc += x[n];
            a += x[n] * std::cos(w);
            b += x[n] * std::sin(w);
        }
        dc /= angle_count;
        a *= 2.0L / angle_count;
        b *= 2.0L / angle_count;
        long double residual = 0;
        for (uint32_t n = 0; n < angle_count; ++n) {
            const long double w = 2 * M_PI * n / angle_count;
            const long double e = x[n] - dc - a * std::cos(w) - b * std::sin(w);
            residual += e * e;
        }
        const double sinad = static_cast<double>(10 * std::log10((a * a + b * b) / 2 / (residual / angle_count)));
        ASSERT_TRUE(figures[f]->computed);
        EXPECT_NEAR(figures[f]->sinad_db, sinad, 1e-6) << (f ? "cosine" : "sine");
        // The error against the reference includes the part that only
        // scales the fundamental, which SINAD leaves out.
        const FunctionFigures& figure = f ? r.full.cosine : r.full.sine;
        EXPECT_GE(figures[f]->sinad_db, figure.snr_db - 0.01);
    }
}

// A routine that is the truth turned by three angle units and shrunk by
// 0.1 %: its phase error is 3 units and its length error 0.001, each give
// or take the rounding to 1/16384.
TEST(ReportSpectrum, PhaseAndMagnitudeOfAKnownFault)
{
    const Report& r = report();
    Results turned = empty_results();
    for (uint32_t a = 0; a < angle_count; ++a) {
        const double w = 2 * M_PI * (a + 3.0) / angle_count;
        turned.sine[a] = static_cast<int16_t>(std::lround(16384 * 0.999 * std::sin(w)));
        turned.cosine[a] = static_cast<int16_t>(std::lround(16384 * 0.999 * std::cos(w)));
        turned.given[a] = true;
    }
    turned.count = angle_count;
    const Analysis a = analysis_of(r.reference, turned);
    const double rounding_in_angle_units = 0.71 / 16384 * 65536 / (2 * M_PI);  // half a unit each way, at radius 1
    EXPECT_NEAR(a.pair.worst_phase_units, 3.0, rounding_in_angle_units);
    EXPECT_GT(a.pair.worst_phase_units, 3.0);
    EXPECT_NEAR(a.pair.worst_magnitude, 0.001, 0.71 / 16384);
    // A pure tone rounded to 16 bits: its SINAD is that of 15-bit
    // quantisation, far above the engine's.
    EXPECT_GT(a.sine.spectrum.sinad_db, 90.0);
}

// |atan2(sin, cos) - angle| in long double, wrapped to half a turn, in
// angle units: the phase error computed the plain way, to check the
// analysis's cross and dot products in double against.
std::vector<double> plain_phase_errors(const Results& r)
{
    const long double pi_long = 3.141592653589793238462643383279502884L;
    std::vector<double> errors(angle_count);
    for (uint32_t a = 0; a < angle_count; ++a) {
        const long double phase =
            std::atan2(static_cast<long double>(r.sine[a]), static_cast<long double>(r.cosine[a]));
        const long double difference = std::remainder(phase - a * pi_long / 32768, 2 * pi_long);
        errors[a] = static_cast<double>(std::fabs(difference) * 32768 / pi_long);
    }
    return errors;
}

TEST(ReportSpectrum, PhaseErrorsAgreeWithThePlainComputation)
{
    const Report& r = report();
    struct Case {
        const char* why;
        Results results;
    };
    Case cases[] = {
        {"the engine, whose worst is one of two mirrored angles", r.engine},
        {"one step: errors of tens of degrees", analysis_steps_results(1, cordic_gain(1))},
        {"eight steps", analysis_steps_results(8, cordic_gain(8))},
        {"a point at the origin, which has no direction", r.engine},
        {"a point beyond a quarter turn out", r.engine},
    };
    cases[3].results.sine[1000] = 0;
    cases[3].results.cosine[1000] = 0;
    cases[4].results.sine[20000] = static_cast<int16_t>(-r.engine.sine[20000]);
    cases[4].results.cosine[20000] = static_cast<int16_t>(-r.engine.cosine[20000] + 3000);
    for (const Case& c : cases) {
        const std::vector<double> plain = plain_phase_errors(c.results);
        const double worst = *std::max_element(plain.begin(), plain.end());
        // The first angle within the plain computation's own rounding of
        // the worst: where the worst first occurs.
        uint32_t first_worst = 0;
        while (plain[first_worst] < worst - 1e-10) ++first_worst;
        const PairFigures pair = analysis_of(r.reference, c.results).pair;
        EXPECT_NEAR(pair.worst_phase_units, worst, 1e-12 * worst) << c.why;
        EXPECT_EQ(pair.worst_phase_angle, first_worst) << c.why;
    }
}

TEST(Report, JsonHoldsTheTablesFigures)
{
    const ProgramRun table = run_report({});
    const ProgramRun json_run = run_report({"--json"});
    ASSERT_EQ(table.status, 0) << table.err;
    ASSERT_EQ(json_run.status, 0) << json_run.err;
    const nlohmann::json json = nlohmann::json::parse(json_run.out);
    const nlohmann::json& full = json.at("full_turn");
    for (const char* function : {"sine", "cosine"}) {
        const nlohmann::json& f = full.at(function);
        const double worst = f.at("worst_error_fraction");
        const std::string shown = formatted("%.6f", worst) + " (" + formatted("%.2f", worst * 16384) + " units)";
        EXPECT_NE(table.out.find(shown), std::string::npos) << function << ": " << shown;
        const double mean = f.at("mean_abs_error_fraction");
        EXPECT_NE(table.out.find(formatted("%.6f", mean)), std::string::npos) << function;
        const nlohmann::json& spectrum = f.at("spectrum");
        EXPECT_NE(table.out.find(formatted("%.1f dBc", spectrum.at("sfdr_dbc"))), std::string::npos) << function;
        EXPECT_NE(table.out.find(formatted("%.2f bits", spectrum.at("enob_bits"))), std::string::npos) << function;

        // The histogram: every bin in order, the two end bins marked as
        // holding what lies beyond, the counts adding up to their total.
        const nlohmann::json& histogram = f.at("histogram");
        const nlohmann::json& bins = histogram.at("bins");
        ASSERT_EQ(bins.size(), static_cast<size_t>(2 * histogram_reach + 1));
        uint32_t total = 0;
        for (size_t i = 0; i < bins.size(); ++i) {
            EXPECT_EQ(bins[i].at("error_units"), static_cast<int>(i) - histogram_reach);
            EXPECT_EQ(bins[i].contains("clamped"), i == 0 || i + 1 == bins.size()) << i;
            total += bins[i].at("count").get<uint32_t>();
        }
        EXPECT_EQ(bins.front().at("clamped"), "at or below");
        EXPECT_EQ(bins.back().at("clamped"), "at or above");
        EXPECT_EQ(total, histogram.at("out_of").get<uint32_t>());
        EXPECT_EQ(f.at("exact").at("out_of"), 65536);
    }
    const nlohmann::json& pair = full.at("pair");
    EXPECT_NE(table.out.find(formatted("%.3f angle units", pair.at("worst_phase_error_angle_units"))),
              std::string::npos);
    const std::string screen_line =
        "Worst error = " + formatted("%8.5f", json.at("statistics_screen").at("worst_error_fraction")) +
        "  Average error = " + formatted("%8.5f", json.at("statistics_screen").at("average_error_fraction"));
    EXPECT_NE(table.out.find(screen_line), std::string::npos) << screen_line;
    EXPECT_EQ(screen_line, "Worst error =  0.00064  Average error =  0.00011");
    EXPECT_EQ(json.at("sweep").size(), 14u);
    EXPECT_EQ(json.at("angles"), 65536);
    EXPECT_EQ(json.at("format_version"), json_format_version);
    EXPECT_EQ(json.at("tool").at("name"), "cordic-report");
    EXPECT_EQ(json.at("tool").at("version"), CORDIC_VERSION);
    EXPECT_EQ(json.at("invariants").at("half_turn").at("count"), 65536);
    EXPECT_EQ(json.at("invariants").at("half_turn").at("out_of"), 65536);
    EXPECT_TRUE(json.at("verdict").at("passed").get<bool>());

    // Each invariant labelled with what it counts, its share rounded down.
    const nlohmann::json& inv = json.at("invariants");
    const std::pair<const char*, const char*> labels[] = {
        {"odd_sine", "sin(-a) = -sin(a)"},
        {"even_cosine", "cos(-a) = cos(a)"},
        {"half_turn", "a + 180: sine and cosine both change sign"},
        {"mirror", "180 - a: sine the same, cosine changes sign"},
        {"complement", "sin(90 - a) = cos(a)"},
    };
    for (const auto& [key, label] : labels) {
        const uint32_t count = inv.at(key).at("count");
        const uint64_t tenths = uint64_t{count} * 1000 / 65536;
        const std::string line = std::string(label) + std::string(45 - std::strlen(label), ' ') +
                                 std::to_string(count) + " of 65536 (" + std::to_string(tenths / 10) + "." +
                                 std::to_string(tenths % 10) + " %)";
        EXPECT_NE(table.out.find(line), std::string::npos) << line << "\n" << table.out;
    }
    EXPECT_LT(inv.at("mirror").at("count").get<uint32_t>(), 65536u) << "the count the label once misnamed";
    // No share short of the whole shows as 100.0 %.
    const std::regex share("([0-9]+) of ([0-9]+) \\(100\\.0 %\\)");
    for (auto m = std::sregex_iterator(table.out.begin(), table.out.end(), share); m != std::sregex_iterator(); ++m)
        EXPECT_EQ((*m)[1], (*m)[2]) << m->str();
}

TEST(Report, PlotIsAnImageOfTheStatedSize)
{
    const ScratchFolder scratch;
    const std::string png = scratch.path("error.png");
    const std::string svg = scratch.path("error.svg");
    const ProgramRun run = run_report({"--plot=" + png, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run_report({"--plot=" + svg, "--json"}).status, 0);

    const std::string image = read_file(png);
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(image.substr(12, 4), "IHDR");
    auto big_endian = [&](size_t at) {
        return static_cast<uint32_t>(
            static_cast<unsigned char>(image[at]) << 24 | static_cast<unsigned char>(image[at + 1]) << 16 |
            static_cast<unsigned char>(image[at + 2]) << 8 | static_cast<unsigned char>(image[at + 3]));
    };
    EXPECT_EQ(big_endian(16), static_cast<uint32_t>(plot_width));
    EXPECT_EQ(big_endian(20), static_cast<uint32_t>(plot_height));

    const std::string drawing = read_file(svg);
    EXPECT_EQ(drawing.rfind("<?xml", 0), 0u);
    EXPECT_NE(drawing.find("<svg"), std::string::npos);
    EXPECT_NE(drawing.find("width=\"1200px\" height=\"600px\""), std::string::npos) << drawing.substr(0, 300);
    EXPECT_NE(drawing.find("</svg>"), std::string::npos);
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"error.png", "error.svg"})) << "no temporary left behind";
}

}  // namespace
