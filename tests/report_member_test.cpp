// The report of any member of the family: its reference and figures against
// the default member's own report, ports of other members written here from
// the rule and gated through the program, a member's dump in its own widths,
// and --explore against the per-member figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "port/import.h"
#include "port/member.h"
#include "report/explore.h"
#include "report/member_analysis.h"
#include "report/member_report.h"
#include "report/reference.h"
#include "report/report.h"

#include "tests/report_run.h"

namespace {

CordicFormat member(int w, int p, int n)
{
    CordicFormat f;
    EXPECT_EQ(cordic_format_derive(w, p, n, &f), CORDIC_FORMAT_OK);
    return f;
}

// The default member measured as any member is: the same figures as the
// default report's own, from its own reference and analysis.
TEST(ReportMember, TheDefaultMemberGivesTheDefaultReportsFigures)
{
    const Reference ref = reference_compute();
    const MemberReference member_ref = member_reference(16);
    for (uint32_t a = 0; a < angle_count; ++a) {
        long double s, c;
        member_ref.at(a, s, c);
        ASSERT_EQ(s, ref.sine[a]) << a;
        ASSERT_EQ(c, ref.cosine[a]) << a;
    }
    const Analysis expected = analysis_of(ref, analysis_engine_results());
    const MemberAnalysis got = member_analyse(member_ref, member_results(cordic_format_default));
    const std::pair<const FunctionFigures*, const MemberFunctionFigures*> functions[] = {
        {&expected.sine, &got.sine}, {&expected.cosine, &got.cosine}};
    for (const auto& [e, g] : functions) {
        EXPECT_EQ(g->worst_units, e->worst * 16384);
        EXPECT_EQ(g->worst_angle, e->worst_angle);
        EXPECT_EQ(g->mean_abs_units, e->mean_abs * 16384);
        EXPECT_EQ(g->rms_units, e->rms * 16384);
        EXPECT_NEAR(g->snr_db, e->snr_db, 1e-9);
        EXPECT_EQ(g->exact, e->exact);
        EXPECT_EQ(g->spectrum.sfdr_dbc, e->spectrum.sfdr_dbc);
        EXPECT_EQ(g->spectrum.spur_bin, e->spectrum.spur_bin);
        EXPECT_EQ(g->spectrum.enob, e->spectrum.enob);
    }
    EXPECT_NEAR(got.worst_phase_units, expected.pair.worst_phase_units, 1e-9);
    EXPECT_EQ(got.worst_phase_angle, expected.pair.worst_phase_angle);
    EXPECT_NEAR(got.worst_magnitude_units, expected.pair.worst_magnitude * 16384, 1e-9);
    EXPECT_EQ(got.worst_magnitude_angle, expected.pair.worst_magnitude_angle);
}

// Wide members' spectra run on FFTW's threads; their figures are those of
// the default report's transform on one thread, bit for bit, so they do not
// depend on the cores.
TEST(ReportMember, WideMembersSpectraAreThoseOfOneThread)
{
    for (const CordicFormat& f : {member(18, 18, 16), member(24, 24, 22)}) {
        const MemberResults r = member_results(f);
        const MemberAnalysis got = member_analyse(member_reference(f.angle_bits), r);
        const std::pair<const std::vector<int32_t>*, const SpectralFigures*> functions[] = {
            {&r.sine, &got.sine.spectrum}, {&r.cosine, &got.cosine.spectrum}};
        for (const auto& [values, spectrum] : functions) {
            const SpectralFigures one_thread = analysis_spectral_figures({values->begin(), values->end()});
            EXPECT_EQ(spectrum->sfdr_dbc, one_thread.sfdr_dbc) << member_name(f);
            EXPECT_EQ(spectrum->spur_bin, one_thread.spur_bin) << member_name(f);
            EXPECT_EQ(spectrum->sinad_db, one_thread.sinad_db) << member_name(f);
        }
    }
}

// The default member's histogram, invariants, first quadrant (with the
// statistics screen's figures) and step sweep, computed as any member's
// are: the default report's, figure for figure.
TEST(ReportMember, TheDefaultMembersSectionsAreTheDefaultReports)
{
    ReportRequest default_request;
    default_request.timing = false;
    const Report expected = report_build(default_request);
    MemberRequest request;
    request.format = cordic_format_default;
    request.timing = false;
    const MemberReport got = member_report_build(request);
    const MemberSections& m = got.sections;

    for (size_t i = 0; i < m.histogram.sine.size(); ++i) {
        EXPECT_EQ(m.histogram.sine[i], expected.full.sine.histogram[i]) << i;
        EXPECT_EQ(m.histogram.cosine[i], expected.full.cosine.histogram[i]) << i;
    }
    EXPECT_EQ(m.histogram.angles, angle_count);

    const Invariants& e = expected.invariants;
    const MemberInvariants& g = m.invariants;
    EXPECT_EQ(g.magnitude_min, e.magnitude_min);
    EXPECT_EQ(g.magnitude_max, e.magnitude_max);
    EXPECT_EQ(g.magnitude_mean, e.magnitude_mean);
    const std::pair<uint64_t, uint32_t> counts[] = {{g.odd_sine, e.odd_sine},
                                                    {g.even_cosine, e.even_cosine},
                                                    {g.half_turn, e.half_turn},
                                                    {g.mirror, e.mirror},
                                                    {g.complement, e.complement},
                                                    {g.negated_out_of, e.negated_out_of},
                                                    {g.half_turn_out_of, e.half_turn_out_of},
                                                    {g.mirror_out_of, e.mirror_out_of},
                                                    {g.complement_out_of, e.complement_out_of},
                                                    {g.magnitude_out_of, e.magnitude_out_of}};
    for (size_t i = 0; i < std::size(counts); ++i) EXPECT_EQ(counts[i].first, counts[i].second) << "count " << i;
    EXPECT_EQ(g.complement_worst, e.complement_worst);
    EXPECT_EQ(g.value_limit, 32767);

    const Analysis& q = expected.first_quadrant;
    const MemberAnalysis& mq = m.first_quadrant;
    EXPECT_EQ(mq.angles, q.angles);
    const std::pair<const FunctionFigures*, const MemberFunctionFigures*> functions[] = {{&q.sine, &mq.sine},
                                                                                         {&q.cosine, &mq.cosine}};
    for (const auto& [ef, gf] : functions) {
        EXPECT_EQ(gf->worst_units, ef->worst * 16384);
        EXPECT_EQ(gf->worst_angle, ef->worst_angle);
        EXPECT_EQ(gf->mean_abs_units, ef->mean_abs * 16384);
        EXPECT_EQ(gf->rms_units, ef->rms * 16384);
        EXPECT_NEAR(gf->snr_db, ef->snr_db, 1e-9);
        EXPECT_EQ(gf->exact, ef->exact);
    }
    EXPECT_NEAR(mq.worst_phase_units, q.pair.worst_phase_units, 1e-9);
    EXPECT_EQ(mq.worst_magnitude_angle, q.pair.worst_magnitude_angle);
    EXPECT_EQ(m.screen.worst, expected.screen.worst);
    EXPECT_EQ(m.screen.average, expected.screen.average);

    ASSERT_EQ(m.sweep.size(), expected.sweep.size());
    for (size_t row = 0; row < m.sweep.size(); ++row) {
        SCOPED_TRACE("steps " + std::to_string(row + 1));
        const Analysis& ea = expected.sweep[row].analysis;
        const MemberSweepRow& r = m.sweep[row];
        EXPECT_EQ(r.format.steps, ea.rotation.value().steps);
        EXPECT_EQ(r.format.gain, ea.rotation.value().gain);
        const std::pair<const FunctionFigures*, const MemberFunctionFigures*> row_functions[] = {
            {&ea.sine, &r.sine}, {&ea.cosine, &r.cosine}};
        for (const auto& [ef, gf] : row_functions) {
            const double scale = ef->worst * 16384;
            EXPECT_NEAR(gf->worst_units, scale, 1e-9 * scale);
            EXPECT_EQ(gf->worst_angle, ef->worst_angle);
            EXPECT_NEAR(gf->mean_abs_units, ef->mean_abs * 16384, 1e-9 * scale);
            EXPECT_NEAR(gf->rms_units, ef->rms * 16384, 1e-9 * scale);
            EXPECT_NEAR(gf->snr_db, ef->snr_db, 1e-9);
        }
    }
}

// The histogram's bin is the value less the reference rounded by llround:
// at halves of either sign (away from zero), a hair either side of a half
// or a whole unit, the widest member's largest references, and errors
// beyond the reach falling in the end bins.
TEST(ReportMember, TheHistogramBinsAsLlroundRounds)
{
    std::vector<long double> scaled;
    for (const long double whole : {0.0L, 1.0L, 2.0L, 7.0L, 1023.0L, 4194303.0L, 4194304.0L})
        for (const long double sign : {1.0L, -1.0L})
            for (const long double at : {whole, whole + 0.5L, whole + 0.25L, whole + 0.75L}) {
                const long double x = sign * at;
                scaled.insert(scaled.end(),
                              {x, std::nextafter(x, 1e30L), std::nextafter(x, -1e30L),
                               std::nextafter(std::nextafter(x, 1e30L), 1e30L), x + 0x1p-40L, x - 0x1p-40L});
            }
    for (int k = -4000; k <= 4000; ++k) scaled.push_back(k / 7.0L);
    for (const long double x : scaled)
        for (const int64_t off : {-histogram_reach - 3, -histogram_reach - 1, -histogram_reach, -1, 0, 1,
                                  histogram_reach, histogram_reach + 1, histogram_reach + 3}) {
            const int64_t value = std::llround(x) + off;
            const auto expected = static_cast<size_t>(
                std::clamp<int64_t>(value - std::llround(x), -histogram_reach, histogram_reach) + histogram_reach);
            ASSERT_EQ(member_histogram_bin(value, x), expected) << static_cast<double>(x) << " " << value;
        }
}

// Other members' sections against the same figures worked out here plainly
// from the member's results and the long double library, angle by angle:
// the histogram, the invariants, the statistics screen's figures and every
// row of the step sweep.
TEST(ReportMember, OtherMembersSectionsAreThePlainFigures)
{
    for (const CordicFormat& f : {member(12, 12, 10), member(18, 18, 16)}) {
        SCOPED_TRACE(member_name(f));
        MemberRequest request;
        request.format = f;
        request.timing = false;
        const MemberReport got = member_report_build(request);
        const MemberSections& m = got.sections;
        const long double pi = std::acos(-1.0L);
        const long double one = f.one;
        const uint64_t turn = f.turn;
        auto truth = [&](uint64_t a, long double& s, long double& c) {
            const long double radians = 2 * pi * static_cast<long double>(a) / static_cast<long double>(turn);
            s = std::sin(radians) * one;
            c = std::cos(radians) * one;
        };
        std::vector<int32_t> sine(turn), cosine(turn);
        for (uint64_t a = 0; a < turn; ++a) cordic_format_sin_cos(&f, static_cast<uint32_t>(a), &sine[a], &cosine[a]);

        std::array<uint64_t, 2 * histogram_reach + 1> sine_bins{}, cosine_bins{};
        uint64_t odd = 0, half_turn = 0, complement = 0;
        int64_t largest = 0;
        double screen_worst = 0;
        for (uint64_t a = 0; a < turn; ++a) {
            long double s, c;
            truth(a, s, c);
            auto bin = [](long double error) {
                return static_cast<size_t>(std::clamp<long>(std::lround(error), -histogram_reach, histogram_reach) +
                                           histogram_reach);
            };
            ++sine_bins[bin(sine[a] - s)];
            ++cosine_bins[bin(cosine[a] - c)];
            odd += sine[(turn - a) % turn] == -sine[a];
            half_turn += sine[(a + turn / 2) % turn] == -sine[a] && cosine[(a + turn / 2) % turn] == -cosine[a];
            complement += sine[(turn + turn / 4 - a) % turn] == cosine[a];
            largest = std::max<int64_t>({largest, std::abs(sine[a]), std::abs(cosine[a])});
            if (a < turn / 4)
                screen_worst = std::max({screen_worst, static_cast<double>(std::fabs(sine[a] / one - s / one)),
                                         static_cast<double>(std::fabs(cosine[a] / one - c / one))});
        }
        EXPECT_EQ(m.histogram.sine, sine_bins);
        EXPECT_EQ(m.histogram.cosine, cosine_bins);
        EXPECT_EQ(m.invariants.odd_sine, odd);
        EXPECT_EQ(m.invariants.half_turn, half_turn);
        EXPECT_EQ(m.invariants.complement, complement);
        EXPECT_EQ(m.invariants.negated_out_of, turn);
        EXPECT_EQ(std::max(m.invariants.largest_sine, m.invariants.largest_cosine), largest);
        EXPECT_EQ(m.invariants.value_limit, (int64_t{1} << (f.value_bits - 1)) - 1);
        EXPECT_NEAR(m.screen.worst, screen_worst, 1e-12);
        // The JSON holds the same sections.
        const nlohmann::json json = nlohmann::json::parse(member_report_json(got));
        const nlohmann::json& bins = json.at("full_turn").at("sine").at("histogram").at("bins");
        ASSERT_EQ(bins.size(), sine_bins.size());
        for (size_t i = 0; i < bins.size(); ++i) EXPECT_EQ(bins[i].at("count").get<uint64_t>(), sine_bins[i]) << i;
        EXPECT_EQ(json.at("invariants").at("odd_sine").at("count").get<uint64_t>(), odd);
        EXPECT_EQ(json.at("first_quadrant").at("angles").get<uint64_t>(), turn / 4);
        ASSERT_EQ(json.at("sweep").size(), static_cast<size_t>(f.steps));

        ASSERT_EQ(m.sweep.size(), static_cast<size_t>(f.steps));
        for (int n = 1; n <= f.steps; ++n) {
            SCOPED_TRACE("steps " + std::to_string(n));
            const CordicFormat row_format = member(f.value_bits, f.angle_bits, n);
            const MemberSweepRow& row = m.sweep[static_cast<size_t>(n - 1)];
            EXPECT_EQ(row.format.gain, row_format.gain);
            long double worst = 0, sum_abs = 0;
            for (uint64_t a = 0; a < turn; ++a) {
                int32_t s, c;
                cordic_format_sin_cos(&row_format, static_cast<uint32_t>(a), &s, &c);
                long double rs, rc;
                truth(a, rs, rc);
                worst = std::max(worst, std::fabs(s - rs));
                sum_abs += std::fabs(s - rs);
            }
            EXPECT_NEAR(row.sine.worst_units, static_cast<double>(worst), 1e-9);
            EXPECT_NEAR(row.sine.mean_abs_units, static_cast<double>(sum_abs / turn), 1e-9);
            EXPECT_EQ(json.at("sweep")[static_cast<size_t>(n - 1)].at("sine").at("worst_error_units").get<double>(),
                      row.sine.worst_units);
        }
    }
}

// Other grids' references unfolded by their symmetries (13 bits: MPFR on
// every angle of the octant; 19 bits: its coarse and fine grids added),
// against the long double library on every angle (a few units of 2^-64
// apart at most).
TEST(ReportMember, OtherGridsReferencesAreTrueOnEveryAngle)
{
    const long double pi = std::acos(-1.0L);
    for (const int bits : {13, 19}) {
        const MemberReference ref = member_reference(bits);
        const long double half_turn = std::ldexp(1.0L, bits - 1);
        for (uint32_t a = 0; a < (1u << bits); ++a) {
            long double s, c;
            ref.at(a, s, c);
            ASSERT_LE(std::fabs(s - std::sin(a * pi / half_turn)), 1e-18L) << bits << " " << a;
            ASSERT_LE(std::fabs(c - std::cos(a * pi / half_turn)), 1e-18L) << bits << " " << a;
        }
    }
}

// Smaller grids' octants, from their coarse and fine grids, against MPFR
// called on every angle of the default grid: each grid angle is one of the
// default grid's (a << (16 - bits) units), and the long double is MPFR's
// on every angle but the quarter turns' zeros.
TEST(ReportMember, SmallerGridsReferencesAreMpfrsOnEveryAngle)
{
    const Reference direct = reference_compute_on_every_angle();
    for (const int bits : {4, 9, 13, 15}) {
        const MemberReference ref = member_reference(bits);
        for (uint32_t a = 0; a < (1u << bits); ++a) {
            long double s, c;
            ref.at(a, s, c);
            const uint32_t d = a << (16 - bits);
            if (s != 0) {
                ASSERT_EQ(s, direct.sine[d]) << bits << " " << a;
            }
            if (c != 0) {
                ASSERT_EQ(c, direct.cosine[d]) << bits << " " << a;
            }
            ASSERT_LE(std::fabs(s - direct.sine[d]), direct.bound) << bits << " " << a;
            ASSERT_LE(std::fabs(c - direct.cosine[d]), direct.bound) << bits << " " << a;
        }
    }
}

// A port written here from the rule (plain if/else steps on tables of its
// own, rounded by adding 0.5 and truncating).
class RulePort {
public:
    RulePort(int w, int p, int n) : w_(w), p_(p), n_(n)
    {
        const long double half_pi = std::acos(-1.0L) / 2;
        const int64_t one = int64_t{1} << (w - 2);
        long double magnification = 1;
        for (int i = 0; i < n; ++i) {
            arc_tan_.push_back(static_cast<int64_t>(std::atan(std::ldexp(1.0L, -i)) / half_pi * quarter() + 0.5L));
            magnification *= std::sqrt(1 + std::ldexp(1.0L, -2 * i));
        }
        gain_ = static_cast<int64_t>(one / magnification + 0.5L);
    }
    int64_t quarter() const { return int64_t{1} << (p_ - 2); }
    int64_t turn() const { return int64_t{1} << p_; }

    // One angle's way: the quadrant, the reduced angle, then {d, x, y, z}
    // at the start (d 0) and after each step, then the sine and cosine.
    // `faulty_step`: y after that step one unit out, carried on.
    struct Way {
        int64_t quadrant, reduced;
        std::vector<std::array<int64_t, 4>> registers;
        int64_t sine, cosine;
    };
    Way way(int64_t a, int faulty_step = -1) const
    {
        Way t;
        t.quadrant = a / quarter();
        const int64_t low = a % quarter();
        t.reduced = t.quadrant == 1 || t.quadrant == 3 ? quarter() - low : low;
        int64_t x = gain_, y = 0, z = -t.reduced;
        t.registers.push_back({0, x, y, z});
        for (int i = 0; i < n_; ++i) {
            const int64_t dx = y >> i, dy = x >> i;
            const bool d = z < 0;
            if (d) {
                x -= dx, y += dy, z += arc_tan_[static_cast<size_t>(i)];
            } else {
                x += dx, y -= dy, z -= arc_tan_[static_cast<size_t>(i)];
            }
            if (i == faulty_step) y += 1;
            t.registers.push_back({d ? 1 : 0, x, y, z});
        }
        t.sine = t.quadrant >= 2 ? -y : y;
        t.cosine = t.quadrant == 1 || t.quadrant == 2 ? -x : x;
        return t;
    }

    // Its dump as the report reads it, in decimal or as hexadecimal
    // patterns of the member's widths (x, y, sine and cosine W bits, z P
    // bits): "angle,sine,cosine" (the sine one unit out at
    // `faulty_angle`), or with `steps` the vectors' CSV of every register
    // (y one unit out after `faulty_step` there).
    std::string dump(bool steps, bool hex, int64_t faulty_angle = -1, int faulty_step = 0) const
    {
        std::string out = "angle,";
        auto put = [&](int64_t v, int bits, const char* after) {
            char text[24];
            if (hex)
                std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v) & ((1ull << bits) - 1));
            else
                std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
            out += text;
            out += after;
        };
        if (steps) {
            out += "quadrant,reduced,x_start,y_start,z_start";
            for (int i = 0; i < n_; ++i)
                for (const char* r : {",d", ",x", ",y", ",z"}) {
                    out += r;
                    out += std::to_string(i);
                }
            out += ",";
        }
        out += "sine,cosine\n";
        for (int64_t a = 0; a < turn(); ++a) {
            const Way t = way(a, steps && a == faulty_angle ? faulty_step : -1);
            put(a, p_ + 1, ",");
            if (steps) {
                put(t.quadrant, 3, ",");
                put(t.reduced, p_, ",");
                for (size_t k = 0; k < t.registers.size(); ++k) {
                    const auto& r = t.registers[k];
                    if (k) put(r[0], 1, ",");
                    put(r[1], w_, ",");
                    put(r[2], w_, ",");
                    put(r[3], p_, ",");
                }
            }
            put(t.sine + (!steps && a == faulty_angle ? 1 : 0), w_, ",");
            put(t.cosine, w_, "\n");
        }
        return out;
    }

private:
    int w_, p_, n_;
    std::vector<int64_t> arc_tan_;
    int64_t gain_ = 0;
};

// A 13-step port of the 16-bit format and an 18-bit, 16-step port (its
// dumps in decimal, and in hexadecimal as a simulator writes the
// registers): each passes bit for bit against its own member, its results
// and its values after each step alike, and fails against the default
// member; a one-unit fault in its results is named at its angle, and one in
// a step's register at its angle and step.
TEST(ReportMember, PortsOfOtherMembersAreGatedBitForBit)
{
    struct Case {
        int w, p, n, faulty_angle, faulty_step;
        bool hex;
        const char* format;
        const char* angles;
    };
    const Case cases[] = {{16, 16, 13, 40000, 12, false, "--format=16/16/13", "65536"},
                          {18, 18, 16, 200001, 7, false, "--format=18/18/16", "262144"},
                          {18, 18, 16, 100003, 0, true, "--format=18/18/16", "262144"}};
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.hex ? " in hexadecimal" : ""));
        const std::string member = c.format + 9;
        const RulePort port(c.w, c.p, c.n);
        const std::string exact = scratch.path("exact.csv"), faulty = scratch.path("faulty.csv");
        write_file(exact, port.dump(false, c.hex));
        write_file(faulty, port.dump(false, c.hex, c.faulty_angle));
        const ProgramRun pass = run_report({c.format, "--import=" + exact, "--no-timing"});
        EXPECT_EQ(pass.status, 0) << pass.out << pass.err;
        EXPECT_NE(pass.out.find("agreement with the member " + member + ": pass: 0 of " + c.angles + " angles differ"),
                  std::string::npos)
            << pass.out;
        // The sections beyond the figures name the member and the routine
        // under test.
        for (const std::string& section :
             {"Steps against accuracy of " + member + " (full turn",
              std::string("Invariants of the imported routine over the angles given"),
              std::string("Signed error of the member over the full turn, in units of 1/")})
            EXPECT_NE(pass.out.find(section), std::string::npos) << section;
        const ProgramRun fault = run_report({c.format, "--import=" + faulty, "--no-timing"});
        EXPECT_EQ(fault.status, 1) << fault.out << fault.err;
        EXPECT_NE(fault.err.find("1 of " + std::string(c.angles) + " angles differ, by up to 1 unit (at angle " +
                                 std::to_string(c.faulty_angle) + ")"),
                  std::string::npos)
            << fault.err;
        const ProgramRun against_default = run_report({"--import=" + exact, "--no-timing"});
        EXPECT_NE(against_default.status, 0) << against_default.out;

        // The same port's values after each step.
        const std::string steps = scratch.path("steps.csv"), faulty_steps = scratch.path("faulty_steps.csv");
        write_file(steps, port.dump(true, c.hex));
        write_file(faulty_steps, port.dump(true, c.hex, c.faulty_angle, c.faulty_step));
        const ProgramRun steps_pass = run_report({c.format, "--import-steps=" + steps, "--no-timing"});
        EXPECT_EQ(steps_pass.status, 0) << steps_pass.out << steps_pass.err;
        EXPECT_NE(steps_pass.out.find("Verdict on the imported routine: pass\n  per-step agreement with the member " +
                                      member + ": pass: " + std::to_string(std::stoll(c.angles) * (5 + 4 * c.n + 2)) +
                                      " values of " + c.angles + " angles equal; limit: bit for bit\n"),
                  std::string::npos)
            << steps_pass.out;
        const ProgramRun steps_fault = run_report({c.format, "--import-steps=" + faulty_steps, "--no-timing"});
        EXPECT_EQ(steps_fault.status, 1) << steps_fault.out << steps_fault.err;
        const RulePort::Way t = port.way(c.faulty_angle);
        const auto& before = t.registers[static_cast<size_t>(c.faulty_step)];
        char degrees[16];
        std::snprintf(degrees, sizeof degrees, "%.2f", c.faulty_angle * 360.0 / static_cast<double>(port.turn()));
        const int64_t y = t.registers[static_cast<size_t>(c.faulty_step) + 1][2];
        std::string message = "cordic-report: error: verdict: per-step agreement with the member " + member;
        message += ": FAIL: first at angle " + std::to_string(c.faulty_angle) + " (" + degrees + " deg), step ";
        message += std::to_string(c.faulty_step) + ", register y: expected " + std::to_string(y);
        message += ", found " + std::to_string(y + 1) + "; its inputs x = " + std::to_string(before[1]);
        message += ", y = " + std::to_string(before[2]) + ", z = " + std::to_string(before[3]);
        if (before[3] == 0) message += " (a tie: z = 0, where the member turns clockwise)";
        message += "; limit: bit for bit\n";
        EXPECT_EQ(steps_fault.err, message);
        const ProgramRun steps_against_default = run_report({"--import-steps=" + steps, "--no-timing"});
        EXPECT_NE(steps_against_default.status, 0) << steps_against_default.out;
        EXPECT_EQ(steps_against_default.out.find("per-step agreement with the engine: pass"), std::string::npos);
    }
    // A member has no per-step memory files: a path that is no file is
    // named as such.
    const ProgramRun absent = run_report({"--format=18/18/16", "--import-steps=" + scratch.path("port18")});
    EXPECT_EQ(absent.status, 2);
    EXPECT_EQ(absent.err, "cordic-report: error: cannot read " + scratch.path("port18") +
                              ": no such file (another member's per-step values are read from the vectors' CSV, "
                              "which --vectors writes for it)\n");
}

// An 18-bit, 16-step port one unit off at one angle, its dump with a
// comment under the header: every CI form and the page name the member,
// and each failed check (agreement and --max-error, under the member's own
// 12.27 units) points at the dump's line of its angle.  Let pass by
// --allow-difference, the difference is a warning.
TEST(ReportMember, AMembersVerdictReachesTheCiFormsAtTheDumpsLines)
{
    ScratchFolder scratch;
    std::string dump = RulePort(18, 18, 16).dump(false, false, 200001);
    dump.insert(dump.find('\n') + 1, "# an 18-bit port, logged by its test bench\n");
    const std::string port = scratch.path("port18.csv");
    write_file(port, dump);
    const std::string junit = scratch.path("j.xml"), github = scratch.path("g.txt"), gitlab = scratch.path("q.json"),
                      html = scratch.path("r.html");
    const ProgramRun run = run_report({"--format=18/18/16", "--no-timing", "--import=" + port, "--max-error=12",
                                       "--json", "--junit=" + junit, "--github-annotations=" + github,
                                       "--gitlab-code-quality=" + gitlab, "--html=" + html});
    ASSERT_EQ(run.status, 1) << run.err;
    // Angle a is on line a + 3; the member's worst error is the cosine's at 62030.
    const std::string agreement = "agreement with the member 18/18/16", error = "worst error against the reference";
    const std::string xml = read_file(junit);
    EXPECT_NE(
        xml.find("<testsuite name=\"verdict on the imported routine, format 18/18/16\" tests=\"2\" failures=\"2\""),
        std::string::npos)
        << xml;
    EXPECT_NE(xml.find("name=\"" + agreement + "\" file=\"" + port + "\" line=\"200004\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("name=\"" + error + "\" file=\"" + port + "\" line=\"62033\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("message=\"" + agreement +
                       ": FAIL: 1 of 262144 angles differ, by up to 1 unit (at angle 200001); limit: bit for bit"),
              std::string::npos)
        << xml;
    const std::string annotations = read_file(github);
    const std::string title = ",title=cordic-report --format=18/18/16%3A ";
    EXPECT_EQ(annotations.rfind("::error file=" + port + ",line=200004" + title + agreement + "::", 0), 0u)
        << annotations;
    EXPECT_NE(annotations.find("\n::error file=" + port + ",line=62033" + title + error + "::"), std::string::npos)
        << annotations;
    const nlohmann::json quality = nlohmann::json::parse(read_file(gitlab));
    ASSERT_EQ(quality.size(), 2u) << quality;
    EXPECT_EQ(quality[0]["location"], nlohmann::json({{"path", port}, {"lines", {{"begin", 200004}}}}));
    EXPECT_EQ(quality[1]["location"], nlohmann::json({{"path", port}, {"lines", {{"begin", 62033}}}}));
    EXPECT_EQ(quality[0]["description"].get<std::string>().rfind("cordic-report --format=18/18/16: " + agreement, 0),
              0u);
    EXPECT_NE(quality[0]["fingerprint"], quality[1]["fingerprint"]);
    const std::string page = read_file(html);
    EXPECT_NE(page.find(">FAIL: verdict on the imported routine, format 18/18/16</h1>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"text\">angle 200001, " + port + " line 200004</td>"), std::string::npos);
    EXPECT_NE(page.find("<td data-json=\"import.first_differences.0.angle_units\">200001</td><td>200004</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<h2>Trace of angle 200001, the first that differs</h2>"), std::string::npos);
    const nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["verdict"]["checks"][0],
              nlohmann::json({{"name", agreement},
                              {"passed", false},
                              {"first_fault", {{"angle_units", 200001}, {"file", port}, {"dump_line", 200004}}}}));
    EXPECT_EQ(json["import"]["first_differences"][0]["dump_line"], 200004);

    const ProgramRun allowed = run_report(
        {"--format=18/18/16", "--no-timing", "--import=" + port, "--allow-difference=1", "--github-annotations=-"});
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(allowed.out.rfind("::warning title=cordic-report --format=18/18/16%3A " + agreement + "::" + agreement +
                                    ": pass: 1 of 262144 angles differ",
                                0),
              0u)
        << allowed.out;
}

// A member's plot: an image of the stated size; with a port one unit out at
// one angle, the port minus the member, with a single tick below the frame
// at that angle's column of the member's turn (80 + 3000 * 1096 / 4096).
TEST(ReportMember, AMembersPlotTicksTheAngleThatDiffers)
{
    ScratchFolder scratch;
    const std::string faulty = scratch.path("faulty.csv"), svg = scratch.path("port.svg");
    write_file(faulty, RulePort(12, 12, 10).dump(false, false, 3000));
    const ProgramRun run = run_report({"--format=12/12/10", "--import=" + faulty, "--plot=" + svg, "--no-timing"});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string image = read_file(svg);
    EXPECT_NE(image.find("width=\"1200px\""), std::string::npos);
    const std::string ticks = "stroke:rgb(80%,0%,0%);stroke-opacity:1;stroke-miterlimit:10;\" d=\"";
    const size_t at = image.find(ticks);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(image.substr(at + ticks.size(), image.find('"', at + ticks.size()) - at - ticks.size()),
              "M 882.5 546 L 882.5 552 ");

    const std::string png = scratch.path("member.png");
    ASSERT_EQ(run_report({"--format=18/18/16", "--plot=" + png, "--no-timing", "--json"}).status, 0);
    const std::string picture = read_file(png);
    ASSERT_GE(picture.size(), 24u);
    EXPECT_EQ(picture.substr(1, 3), "PNG");
    EXPECT_EQ(run_report({"--format=18/18/16", "--plot=" + scratch.path("m.txt")}).status, 2);
}

// A member's dump in its own widths: W-bit two's complement and hexadecimal
// read as the values they stand for, and the member's ranges in the
// refusals.
TEST(ReportMember, ADumpIsReadInTheMembersWidths)
{
    const CordicFormat f = member(18, 12, 16);
    struct Case {
        const char* text;
        bool ok;
        int64_t sine, cosine;  // at angle 5
        const char* message;
    };
    const Case cases[] = {
        {"angle,sine,cosine\n5,-131072,131071\n", true, -131072, 131071, ""},
        {"5 262143 131072\n", true, -1, -131072, ""},
        {"5,0x3ffff,0x1\n", true, -1, 1, ""},
        {"5,-131073,0\n", false, 0, 0, "d:1:3: sine '-131073' is outside -131072 to 262143"},
        {"5,262144,0\n", false, 0, 0, "d:1:3: sine '262144' is outside -131072 to 262143"},
        {"4096,0,0\n", false, 0, 0, "d:1:1: angle '4096' is outside 0 to 4095"},
        {"0x12345678\n", false, 0, 0, "d:1: one value a line is a packed word of two 16-bit values"},
    };
    for (const Case& c : cases) {
        LineSource source{std::string_view(c.text)};
        MemberResults results;
        std::string problem;
        const bool ok = import_read_member(source, "d", NumberBase::automatic, f, results, problem);
        EXPECT_EQ(ok, c.ok) << c.text << problem;
        if (ok) {
            EXPECT_EQ(results.count, 1u);
            EXPECT_EQ(results.sine[5], c.sine) << c.text;
            EXPECT_EQ(results.cosine[5], c.cosine) << c.text;
        } else {
            EXPECT_EQ(problem.rfind(c.message, 0), 0u) << problem;
        }
    }
}

// Each row of --explore is the per-member report's figures, and
// --need-enob names the first row of each width that meets it.
TEST(ReportMember, ExploreRowsAreThePerMemberFigures)
{
    ExploreRange range;
    ASSERT_FALSE(explore_parse("10-11/12/4-9", range));
    std::vector<size_t> told;
    const Exploration e = explore(range, false, 6.5, [&](size_t measured, size_t members) {
        EXPECT_EQ(members, 12u);
        told.push_back(measured);
    });
    ASSERT_EQ(e.rows.size(), 12u);
    EXPECT_EQ(told, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    for (const ExploreRow& row : e.rows) {
        SCOPED_TRACE(member_name(row.format));
        MemberRequest request;
        request.format = row.format;
        request.timing = false;
        const MemberReport r = member_report_build(request);
        EXPECT_EQ(row.worst_units, std::max(r.full.sine.worst_units, r.full.cosine.worst_units));
        EXPECT_EQ(row.rms_units, std::max(r.full.sine.rms_units, r.full.cosine.rms_units));
        EXPECT_EQ(row.enob, std::min(r.full.sine.spectrum.enob, r.full.cosine.spectrum.enob));
        EXPECT_EQ(row.sfdr_dbc, std::min(r.full.sine.spectrum.sfdr_dbc, r.full.cosine.spectrum.sfdr_dbc));
    }
    ASSERT_EQ(e.fewest_steps.size(), 2u);
    for (const size_t chosen : e.fewest_steps) {
        EXPECT_GE(e.rows[chosen].enob, 6.5);
        if (e.rows[chosen].format.steps > 4) {
            EXPECT_LT(e.rows[chosen - 1].enob, 6.5);
        }
    }
    ASSERT_TRUE(e.smallest);
    EXPECT_EQ(*e.smallest, e.fewest_steps[0]);
}

}  // namespace

namespace {

// --explore's plot: an image of the stated size, in either form.
TEST(ReportMember, ExplorePlotIsAnImageOfTheStatedSize)
{
    ScratchFolder scratch;
    const std::string png = scratch.path("members.png"), svg = scratch.path("members.svg");
    const ProgramRun run = run_report(
        {"--explore=8-9", "--need-enob=4", "--no-timing", "--plot=" + png, "--csv=" + scratch.path("m.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string image = read_file(png);
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(image.substr(1, 3), "PNG");
    auto big_endian = [&](size_t at) {
        return (uint32_t{static_cast<unsigned char>(image[at])} << 24) |
               (uint32_t{static_cast<unsigned char>(image[at + 1])} << 16) |
               (uint32_t{static_cast<unsigned char>(image[at + 2])} << 8) | static_cast<unsigned char>(image[at + 3]);
    };
    EXPECT_EQ(big_endian(16), 1200u);
    EXPECT_EQ(big_endian(20), 600u);
    ASSERT_EQ(run_report({"--explore=8", "--no-timing", "--plot=" + svg}).status, 0);
    EXPECT_NE(read_file(svg).find("width=\"1200px\""), std::string::npos);
    EXPECT_EQ(run_report({"--explore=8", "--no-timing", "--plot=" + scratch.path("m.txt")}).status, 2);
}

}  // namespace

namespace {

// The FPGA columns of --explore are the costs file's own figures, each
// beside its member, module and device, blank where it has none; a
// malformed file is refused at its line.
TEST(ReportMember, ExploreShowsTheCostsFilesFigures)
{
    ScratchFolder scratch;
    const std::string costs = scratch.path("costs.csv");
    write_file(costs,
               "# measured\n"
               "steps,value_bits,angle_bits,module,device,mhz_median,logic_cells,seeds\n"
               "4,8,8,pipelined,hx8k,201.5,111,8\n"
               "4,8,8,iterative,hx8k,150.3,77,8\n"
               "6,8,8,iterative,hx8k,140.0,99,3\n"
               "6,8,8,iterative,up5k,60.5,123,3\n");
    const std::string csv = scratch.path("m.csv");
    const ProgramRun run = run_report({"--explore=8/8/4-6", "--no-timing", "--fpga-costs=" + costs, "--csv=" + csv});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto row_of = [&](const std::string& text, const std::string& start) {
        const size_t at = text.find(start);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    // The table: the first device's columns, pipelined then iterative.
    EXPECT_NE(run.out.find("costs.csv"), std::string::npos) << run.out;
    EXPECT_TRUE(row_of(run.out, "  8/8/4 ").ends_with("      111  201.5        77  150.3")) << run.out;
    EXPECT_TRUE(row_of(run.out, "  8/8/6 ").ends_with("                         99  140.0")) << run.out;
    const std::string rows = read_file(csv);
    EXPECT_NE(rows.find(",pipelined_hx8k_logic_cells,pipelined_hx8k_mhz,iterative_hx8k_logic_cells,"
                        "iterative_hx8k_mhz,iterative_up5k_logic_cells,iterative_up5k_mhz\n"),
              std::string::npos)
        << rows;
    EXPECT_TRUE(row_of(rows, "8/8/4,").ends_with(",111,201.5,77,150.3,,")) << rows;
    EXPECT_TRUE(row_of(rows, "8/8/5,").ends_with(",,,,,,")) << rows;
    EXPECT_TRUE(row_of(rows, "8/8/6,").ends_with(",,,99,140.0,123,60.5")) << rows;

    const ProgramRun json = run_report({"--explore=8/8/5-6", "--no-timing", "--fpga-costs=" + costs, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["fpga_costs_file"], costs);
    EXPECT_FALSE(doc["members"][0].contains("fpga"));
    const nlohmann::json expected = nlohmann::json::parse(
        R"([{"module":"iterative","device":"hx8k","logic_cells":99,"mhz_median":140.0,"seeds":3},
            {"module":"iterative","device":"up5k","logic_cells":123,"mhz_median":60.5,"seeds":3}])");
    EXPECT_EQ(doc["members"][1]["fpga"], expected);

    const std::string header = "value_bits,angle_bits,steps,module,device,logic_cells,mhz_median,seeds\n";
    const struct {
        std::string text, says;
    } malformed[] = {
        {header + "8,8,4,pipelined,hx8k,111,201.5,8\n8,8,4,pipelined,hx8k,112,201.5,8\n", ":3: a second row"},
        {header + "8,8,4,pipelined,hx8k,111,201.5\n", ":2: 7 fields"},
        {header + "8,8,4,pipelined,hx8k,,201.5,8\n", ":2: logic_cells"},
        {header + "8,8,4,pipelined,hx8k,111,fast,8\n", ":2: mhz_median"},
        {header + "8,8,0,pipelined,hx8k,111,201.5,8\n", ":2: '8/8/0' is not a member"},
        {"# only a comment\nvalue_bits,angle_bits,module,device,logic_cells,mhz_median\n",
         ":2: the header names no "
         "column 'steps'"},
    };
    for (const auto& [text, says] : malformed) {
        write_file(costs, text);
        const ProgramRun refused = run_report({"--explore=8/8/4", "--no-timing", "--fpga-costs=" + costs});
        EXPECT_EQ(refused.status, 2) << says;
        EXPECT_NE(refused.err.find(costs + says), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
    }
    EXPECT_EQ(run_report({"--fpga-costs=" + costs}).status, 2);
}

}  // namespace
