// cordic-report as the tool for a port of the routine: results imported and
// compared, the verdict and its exit status, the trace of one angle and the
// golden vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cordic/cordic.h"
#include "report/report.h"
#include "tests/cordic_reference.h"
#include "tests/report_run.h"

namespace {

std::string engine_csv(uint32_t first, uint32_t count, const std::string& header = "angle,sine,cosine",
                       const char* line_end = "\n")
{
    cordic_init();
    std::string csv = header + line_end;
    for (uint32_t a = first; a < first + count; ++a) {
        int16_t s, c;
        cordic_sin_cos(static_cast<uint16_t>(a), s, c);
        csv += std::to_string(a) + "," + std::to_string(s) + "," + std::to_string(c) + line_end;
    }
    return csv;
}

// The engine's own results imported, under a file name that is not UTF-8:
// every angle agrees, the JSON names what is known of each routine (the
// engine's rotation; none for the import) with the bad byte replaced, and
// the CSV describes the import angle by angle.
TEST(ReportImport, TheEnginesOwnResultsAgreeOnEveryAngle)
{
    const ScratchFolder scratch;
    const std::string csv = scratch.path("engine\xff.csv");
    write_file(csv, engine_csv(0, angle_count));
    const std::string rows = scratch.path("rows.csv");
    const ProgramRun run = run_report({"--import=" + csv, "--json", "--csv=" + rows, "--no-timing"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const nlohmann::json json = nlohmann::json::parse(run.out);
    const nlohmann::json& im = json.at("import");
    EXPECT_EQ(im.at("file"), scratch.path("engine\xef\xbf\xbd.csv")) << "the byte 0xff as U+FFFD";
    EXPECT_EQ(im.at("angles").at("count"), 65536);
    EXPECT_EQ(im.at("equal_to_engine").at("count"), 65536);
    EXPECT_EQ(im.at("equal_to_engine").at("out_of"), 65536);
    EXPECT_TRUE(im.at("first_differences").empty());
    EXPECT_EQ(im.at("imported").at("cosine").at("worst_error_units"),
              json.at("full_turn").at("cosine").at("worst_error_units"));
    EXPECT_EQ(im.at("imported").at("sine").at("spectrum"), json.at("full_turn").at("sine").at("spectrum"));
    EXPECT_TRUE(im.at("imported").at("rotation").is_null()) << "an import states no steps and no gain";
    cordic_init();
    EXPECT_EQ(im.at("engine_on_the_same_angles").at("rotation").at("steps"), cordic_steps);
    EXPECT_EQ(im.at("engine_on_the_same_angles").at("rotation").at("gain_units"), cordic_tables.gain);
    EXPECT_EQ(json.at("verdict").at("routine"), "imported");

    const std::vector<std::string> lines = split(read_file(rows), '\n');
    ASSERT_EQ(lines.size(), angle_count + 1);
    EXPECT_EQ(lines[0],
              "angle_units,degrees,imported_sine_units,imported_cosine_units,engine_sine_units,engine_cosine_units,"
              "reference_sine_fraction,reference_cosine_fraction,imported_error_sine_units,"
              "imported_error_cosine_units,engine_error_sine_units,engine_error_cosine_units,differs_from_engine");
    const std::vector<std::string> sixty = split(lines[10923 + 1], ',');
    ASSERT_EQ(sixty.size(), 13u);
    EXPECT_EQ(sixty[0], "10923");
    EXPECT_EQ(sixty[2] + "," + sixty[3] + "," + sixty[4] + "," + sixty[5], "14191,8191,14191,8191");
    const long double true_sine = 16384 * std::sin(10923 * 3.14159265358979323846264338327950288L / 32768);
    EXPECT_NEAR(std::stod(sixty[8]), static_cast<double>(14191 - true_sine), 1e-6);
    EXPECT_EQ(sixty[8], sixty[10]);
    EXPECT_EQ(sixty[12], "0");
}

TEST(ReportImport, OneAlteredAngleIsNamedAndFails)
{
    const ScratchFolder scratch;
    std::string csv = engine_csv(0, angle_count);
    // Angle 10923 is 60 degrees: 14191, 8191; the port is one unit out.
    const std::string row = "\n10923,14191,8191\n";
    const size_t at = csv.find(row);
    ASSERT_NE(at, std::string::npos);
    csv.replace(at, row.size(), "\n10923,14190,8191\n");
    write_file(scratch.path("port.csv"), csv);

    RunSetup from_stdin;
    from_stdin.stdin_path = scratch.path("port.csv");
    const ProgramRun run = run_report({"--import=-", "--no-timing"}, from_stdin);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("verdict: agreement with the engine: FAIL: 1 of 65536 angles differ"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("Imported results: standard input, 65536 of 65536 angles"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("equal to the engine bit for bit: 65535 of 65536"), std::string::npos);
    EXPECT_NE(run.out.find("    10923        14191           8191          14190             8191\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Verdict on the imported routine: FAIL"), std::string::npos);

    // The per-angle CSV marks that angle alone as differing.
    const ProgramRun rows = run_report({"--import=" + scratch.path("port.csv"), "--csv=-", "--no-timing"});
    EXPECT_EQ(rows.status, 1);
    std::vector<std::string> differing;
    for (const std::string& line : split(rows.out, '\n'))
        if (line.size() > 2 && line.substr(line.size() - 2) == ",1")
            differing.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(differing, std::vector<std::string>{"10923"});
}

// A port that rounds the true values is better than the engine: it reports
// its own worst error, half a unit at most, and differs from the engine on
// most angles.  With --max-error only the bound decides.
TEST(ReportImport, RoundedTrueValuesReportTheirOwnError)
{
    const ScratchFolder scratch;
    std::string csv = "angle,sine,cosine\n";
    for (uint32_t a = 0; a < angle_count; ++a) {
        const long double w = a * 3.14159265358979323846264338327950288L / 32768;
        csv += std::to_string(a) + "," + std::to_string(std::lround(16384 * std::sin(w))) + "," +
               std::to_string(std::lround(16384 * std::cos(w))) + "\n";
    }
    write_file(scratch.path("rounded.csv"), csv);
    const ProgramRun run = run_report({"--import=" + scratch.path("rounded.csv"), "--json", "--no-timing"});
    EXPECT_EQ(run.status, 1) << "without --max-error, differing from the engine fails";
    EXPECT_NE(run.err.find("agreement with the engine: FAIL"), std::string::npos) << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    const nlohmann::json& im = json.at("import");
    for (const char* function : {"sine", "cosine"}) {
        const double worst = im.at("imported").at(function).at("worst_error_units");
        EXPECT_LE(worst, 0.5) << function;
        EXPECT_GT(worst, 0.49) << function;
        EXPECT_EQ(im.at("imported").at(function).at("exact").at("count"), 65536) << function;
    }
    EXPECT_LT(im.at("equal_to_engine").at("count").get<uint32_t>(), 65536u / 10);
    EXPECT_EQ(im.at("first_differences").size(), differences_listed);
    EXPECT_GT(im.at("imported").at("sine").at("spectrum").at("sinad_db").get<double>(),
              json.at("full_turn").at("sine").at("spectrum").at("sinad_db").get<double>());

    // Differing on purpose, by up to 11 units (the engine's own error),
    // within half a unit of the reference: it passes only when both
    // checks are given limits that allow it.
    const ProgramRun bounded = run_report({"--import=" + scratch.path("rounded.csv"), "--allow-difference=11",
                                           "--max-error=0.5", "--no-timing", "--json"});
    EXPECT_EQ(bounded.status, 0) << bounded.err;
    EXPECT_EQ(bounded.err.rfind("cordic-report: warning: ", 0), 0u) << "differences allowed are said";
    EXPECT_NE(bounded.err.find(" within --allow-difference=11\n"), std::string::npos) << bounded.err;
    const nlohmann::json checks = nlohmann::json::parse(bounded.out).at("verdict").at("checks");
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].at("worst_error_units"),
              std::max(im.at("imported").at("sine").at("worst_error_units").get<double>(),
                       im.at("imported").at("cosine").at("worst_error_units").get<double>()));
}

// Any subset of the angles, the columns in any order among others, lines
// ending in CR LF: measured over the angles given, with no spectrum.
TEST(ReportImport, ASubsetOfAnglesInAnotherLayout)
{
    const ScratchFolder scratch;
    cordic_init();
    std::string csv = "cosine,board,\"angle\",sine\r\n";
    for (uint32_t a = 20000; a < 21000; ++a) {
        int16_t s, c;
        cordic_sin_cos(static_cast<uint16_t>(a), s, c);
        csv += std::to_string(c) + ",rev-b," + std::to_string(a) + "," + std::to_string(s) + "\r\n";
    }
    write_file(scratch.path("subset.csv"), csv);
    const ProgramRun table = run_report({"--import=" + scratch.path("subset.csv"), "--no-timing"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find(", 1000 of 65536 angles (20000 to 20999)\n"), std::string::npos) << "which angles";
    EXPECT_NE(table.out.find("equal to the engine bit for bit: 1000 of 1000 (100.0 %)"), std::string::npos);
    EXPECT_NE(table.out.find("SFDR, SINAD, ENOB    need all 65536 angles"), std::string::npos) << table.out;

    const ProgramRun json_run = run_report({"--import=" + scratch.path("subset.csv"), "--no-timing", "--json"});
    const nlohmann::json im = nlohmann::json::parse(json_run.out).at("import");
    EXPECT_EQ(im.at("imported").at("angles"), 1000);
    EXPECT_FALSE(im.at("imported").at("sine").contains("spectrum"));
    EXPECT_EQ(im.at("imported").at("sine"), im.at("engine_on_the_same_angles").at("sine"));
    EXPECT_GE(im.at("imported").at("sine").at("worst_at_angle_units").get<int>(), 20000);
    EXPECT_EQ(im.at("angles_given"), nlohmann::json::parse(R"({"runs": {"count": 1, "out_of": 65536},
                                        "first_runs": [{"first_angle_units": 20000, "last_angle_units": 20999}]})"));
}

// Results with no signal (every value 0) have no spectrum to speak of:
// the table says "none" where it once printed -nan, and the JSON has null.
// The plot of an import is the import's, not the engine's again.
TEST(ReportImport, AllZeroResultsAndTheirPlot)
{
    const ScratchFolder scratch;
    std::string csv = "angle,sine,cosine\n";
    for (uint32_t a = 0; a < angle_count; ++a) csv += std::to_string(a) + ",0,0\n";
    write_file(scratch.path("zero.csv"), csv);
    const ProgramRun table =
        run_report({"--import=" + scratch.path("zero.csv"), "--plot=" + scratch.path("zero.svg"), "--no-timing"});
    EXPECT_EQ(table.status, 1) << table.err;
    EXPECT_EQ(table.out.find("nan"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("  SINAD dB                      none          75.0"), std::string::npos) << table.out;
    const ProgramRun json = run_report({"--import=" + scratch.path("zero.csv"), "--json", "--no-timing"});
    EXPECT_TRUE(
        nlohmann::json::parse(json.out).at("import").at("imported").at("sine").at("spectrum").at("sinad_db").is_null());

    ASSERT_EQ(run_report({"--plot=" + scratch.path("engine.svg"), "--no-timing", "--json"}).status, 0);
    EXPECT_NE(read_file(scratch.path("zero.svg")), read_file(scratch.path("engine.svg")));
    EXPECT_GT(read_file(scratch.path("zero.svg")).size(), 1000u);
}

// The engine's results with the ties at z = 0 turned the other way: where
// the engine's own trace of an angle meets z = 0 before a step (and turns
// clockwise), this port turns counter-clockwise, there and at every later
// tie, on the engine's own arctangent table.  A port meant to differ.
Results ties_turned_the_other_way()
{
    cordic_init();
    Results port = empty_results();
    for (uint32_t a = 0; a < angle_count; ++a) {
        const Trace t = trace_rotation(static_cast<uint16_t>(a));
        int32_t x = t.x0, y = t.y0, z = t.z0;
        for (int i = 0; i < cordic_steps; ++i) {
            const bool counter_clockwise = z <= 0;  // the engine: z < 0
            const int32_t x_shifted = x >> i, y_shifted = y >> i;
            z += counter_clockwise ? cordic_tables.arc_tan[i] : -cordic_tables.arc_tan[i];
            x += counter_clockwise ? -y_shifted : y_shifted;
            y += counter_clockwise ? x_shifted : -x_shifted;
        }
        // The unfold (quadrants counted 0 to 3): cosine negative in 1 and 2,
        // sine in 2 and 3.
        port.cosine[a] = static_cast<int16_t>(t.quadrant == 1 || t.quadrant == 2 ? -x : x);
        port.sine[a] = static_cast<int16_t>(t.quadrant >= 2 ? -y : y);
        port.given[a] = true;
    }
    port.count = angle_count;
    return port;
}

std::string csv_of(const Results& r)
{
    std::string csv = "angle,sine,cosine\n";
    for (uint32_t a = 0; a < angle_count; ++a)
        if (r.given[a])
            csv += std::to_string(a) + "," + std::to_string(r.sine[a]) + "," + std::to_string(r.cosine[a]) + "\n";
    return csv;
}

std::string units_text(double units)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", units);
    return text;
}

// The gate as CI uses it: each row a port, the options, the exit status and
// words the verdict must say (in the table, or on standard error when it
// fails).  Agreement with the engine is always checked with an import;
// --max-error adds to it and --allow-difference bounds it, never more.
TEST(ReportVerdict, GateCases)
{
    const ScratchFolder scratch;
    cordic_init();
    const Results engine = analysis_engine_results();
    Results one_off = engine;
    --one_off.sine[10923];
    const Results ties = ties_turned_the_other_way();

    // The ties' own figures, from the test's results and from one plain run.
    int tie_difference = 0;
    uint32_t tie_angles = 0;
    uint32_t first_tie = angle_count;
    for (uint32_t a = 0; a < angle_count; ++a) {
        const int d = std::max(std::abs(ties.sine[a] - engine.sine[a]), std::abs(ties.cosine[a] - engine.cosine[a]));
        tie_difference = std::max(tie_difference, d);
        if (d) {
            ++tie_angles;
            first_tie = std::min(first_tie, a);
        }
    }
    ASSERT_GT(tie_angles, 0u) << "the engine meets z = 0 on some angles";
    const std::string exact_csv = scratch.path("exact.csv"), one_off_csv = scratch.path("one_off.csv"),
                      ties_csv = scratch.path("ties.csv");
    write_file(exact_csv, csv_of(engine));
    write_file(one_off_csv, csv_of(one_off));
    write_file(ties_csv, csv_of(ties));
    // A port known by its per-step values alone (the engine's golden
    // vectors), and one whose values end on no sine and cosine.
    const std::string steps_csv = scratch.path("steps.csv"), no_results_csv = scratch.path("no_results.csv");
    ASSERT_EQ(run_report({"--vectors=" + steps_csv, "--no-timing"}).status, 0);
    write_file(no_results_csv, "angle,quadrant\n0,0\n");
    const ProgramRun plain = run_report({"--import=" + ties_csv, "--json", "--no-timing"});
    const nlohmann::json imported = nlohmann::json::parse(plain.out).at("import").at("imported");
    const double tie_worst = std::max(imported.at("sine").at("worst_error_units").get<double>(),
                                      imported.at("cosine").at("worst_error_units").get<double>());
    const std::string ties_differ = std::to_string(tie_angles) + " of 65536 angles differ, by up to " +
                                    std::to_string(tie_difference) + " unit" + (tie_difference == 1 ? "" : "s");
    const std::string allow = "--allow-difference=" + std::to_string(tie_difference);
    const std::string allow_less = "--allow-difference=" + std::to_string(tie_difference - 1);
    const std::string above = "--max-error=" + units_text(tie_worst + 0.001);
    const std::string below = "--max-error=" + units_text(tie_worst - 0.001);

    struct Case {
        const char* why;
        std::vector<std::string> arguments;
        bool stdout_full;
        int status;
        std::vector<std::string> words;  // in the table (status 0) or on standard error
    };
    const Case cases[] = {
        {"an exact port",
         {"--import=" + exact_csv},
         false,
         0,
         {"Verdict on the imported routine: pass",
          "agreement with the engine: pass: 0 of 65536 angles differ; limit: bit for bit, none may differ"}},
        {"an exact port under a bound",
         {"--import=" + exact_csv, "--max-error=11"},
         false,
         0,
         {"agreement with the engine: pass", "worst error against the reference: pass: the imported routine's",
          "limit: --max-error=11"}},
        {"one unit off on one angle",
         {"--import=" + one_off_csv},
         false,
         1,
         {"verdict: agreement with the engine: FAIL: 1 of 65536 angles differ, by up to 1 unit (at angle 10923); "
          "limit: bit for bit, none may differ",
          "verdict: the angles that differ: 10923\n"}},
        {"one unit off, a bound does not replace agreement",
         {"--import=" + one_off_csv, "--max-error=11"},
         false,
         1,
         {"verdict: agreement with the engine: FAIL: 1 of 65536 angles differ"}},
        {"ties turned, no allowance",
         {"--import=" + ties_csv, "--max-error=11"},
         false,
         1,
         {"verdict: agreement with the engine: FAIL: " + ties_differ,
          "verdict: the first angles that differ: " + std::to_string(first_tie) + ", "}},
        {"ties turned, allowed",
         {"--import=" + ties_csv, allow},
         false,
         0,
         {"agreement with the engine: pass: " + ties_differ, "limit: " + allow + " units from the engine",
          "cordic-report: warning: " + ties_differ + " from the engine"}},
        {"ties turned, allowed one unit less",
         {"--import=" + ties_csv, allow_less},
         false,
         1,
         {"verdict: agreement with the engine: FAIL: " + ties_differ, "limit: " + allow_less + " units"}},
        {"ties turned, allowed, bound above its worst",
         {"--import=" + ties_csv, allow, above},
         false,
         0,
         {"agreement with the engine: pass",
          "worst error against the reference: pass: the imported routine's " + units_text(tie_worst), "limit: " + above,
          "cordic-report: warning: " + ties_differ + " from the engine"}},
        {"ties turned, allowed, bound below its worst",
         {"--import=" + ties_csv, allow, below},
         false,
         1,
         {"verdict: worst error against the reference: FAIL: the imported routine's " + units_text(tie_worst),
          "limit: " + below}},
        {"a full disk",
         {"--import=" + exact_csv, "--csv=/dev/full"},
         false,
         3,
         {"cordic-report: error: cannot write /dev/full: No space left on device"}},
        {"a full disk and a failed verdict",
         {"--import=" + ties_csv},
         true,
         3,
         {"cannot write standard output: No space left on device", "verdict: agreement with the engine: FAIL"}},
        {"an allowance without an import", {"--allow-difference=1"}, false, 2, {"--allow-difference needs --import"}},
        // The per-step values' own sine and cosine are what the bound
        // measures, and every output names the port as the routine.
        {"per-step values under a bound",
         {"--import-steps=" + steps_csv, "--max-error=11"},
         false,
         0,
         {"Verdict on the imported routine: pass", "worst error against the reference: pass: the imported routine's",
          "per-step agreement with the engine: pass"}},
        {"per-step values in the JSON",
         {"--import-steps=" + steps_csv, "--max-error=11", "--json"},
         false,
         0,
         {"\"routine\": \"imported\"", "pass: the imported routine's"}},
        {"a bound on per-step values without results",
         {"--import-steps=" + no_results_csv, "--max-error=11"},
         false,
         2,
         {"gives no angle both a sine and a cosine"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--no-timing");
        RunSetup setup;
        if (c.stdout_full) setup.stdout_path = "/dev/full";
        const ProgramRun run = run_report(arguments, setup);
        EXPECT_EQ(run.status, c.status) << c.why << "\n" << run.err;
        // A pass says its figures on standard output; standard error holds
        // at most the warning of differences allowed.
        const std::string said = c.status == 0 ? run.out + run.err : run.err;
        bool warns = false;
        for (const std::string& words : c.words) {
            EXPECT_NE(said.find(words), std::string::npos) << c.why << ": " << words << "\n" << said;
            warns = warns || words.rfind("cordic-report: warning: ", 0) == 0;
        }
        if (c.status == 0 && !warns) {
            EXPECT_EQ(run.err, "") << c.why;
        }
    }
}

// Without an import the routine under test is the engine.  The bound is
// quoted as typed, and the worst error given with the digits that show it
// above a bound typed with five decimals just below it.
TEST(ReportVerdict, MaxErrorJustAboveAndJustBelowTheEnginesWorst)
{
    cordic_init();
    ReportRequest untimed;
    untimed.timing = false;
    const Report r = report_build(untimed);
    const double worst = std::max(r.full.sine.worst, r.full.cosine.worst) * 16384;  // 10.54 units
    char above[32], below[32];
    std::snprintf(above, sizeof above, "--max-error=%.4f", worst + 0.001);
    std::snprintf(below, sizeof below, "--max-error=%.5f", std::floor(worst * 1e5) / 1e5);

    const ProgramRun pass = run_report({above, "--no-timing"});
    EXPECT_EQ(pass.status, 0) << pass.err;
    EXPECT_EQ(pass.err, "");
    EXPECT_NE(pass.out.find("Verdict on the engine: pass"), std::string::npos);

    const ProgramRun fail = run_report({below, "--no-timing"});
    EXPECT_EQ(fail.status, 1);
    const std::string start = "cordic-report: error: verdict: worst error against the reference: FAIL: the engine's ";
    ASSERT_EQ(fail.err.rfind(start, 0), 0u) << fail.err;
    const double shown = std::stod(fail.err.substr(start.size()));
    EXPECT_GT(shown, std::stod(below + 12)) << fail.err;
    // Where the worst error is, found here from the reference and the
    // engine's results: the first angle of the largest |error| over both
    // functions, sine before cosine at a tie (the cosine at 16229, 89.15
    // degrees, in docs/accuracy.md; its mirror images tie with it).
    long double largest = -1;
    std::string at;
    for (const bool cosine : {false, true}) {
        for (uint32_t a = 0; a < angle_count; ++a) {
            const long double value = (cosine ? r.engine.cosine[a] : r.engine.sine[a]) / 16384.0L;
            const long double error = std::fabs(value - (cosine ? r.reference.cosine[a] : r.reference.sine[a]));
            if (error <= largest) continue;
            largest = error;
            at = std::string(cosine ? "cosine" : "sine") + " at angle " + std::to_string(a);
        }
    }
    EXPECT_NE(fail.err.find(" units (" + at + "); limit: " + std::string(below) + "\n"), std::string::npos) << fail.err;
}

TEST(ReportTrace, SixtyDegreesStepByStep)
{
    cordic_init();
    const Trace t = trace_rotation(10923);
    EXPECT_EQ(t.quadrant, 0);
    EXPECT_EQ(t.reduced, 10923);
    EXPECT_EQ(t.x0, 9949);
    EXPECT_EQ(t.y0, 0);
    EXPECT_EQ(t.z0, -10923);
    for (int i = 0; i < cordic_steps; ++i) {
        const TraceStep& s = t.steps[static_cast<size_t>(i)];
        EXPECT_EQ(s.x, sixty_degree_steps[i].x) << "step " << i;
        EXPECT_EQ(s.y, sixty_degree_steps[i].y) << "step " << i;
        EXPECT_EQ(s.z, sixty_degree_steps[i].z) << "step " << i;
        // z before the step decides the turn.
        const int z_before = i == 0 ? t.z0 : sixty_degree_steps[i - 1].z;
        EXPECT_EQ(s.counter_clockwise, z_before < 0) << "step " << i;
    }
    EXPECT_EQ(t.sine, 14191);
    EXPECT_EQ(t.cosine, 8191);

    const ProgramRun run = run_report({"--trace=10923", "--json", "--no-timing"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json trace = nlohmann::json::parse(run.out).at("trace");
    EXPECT_EQ(trace.at("quadrant"), 0);
    EXPECT_EQ(trace.at("gain_units"), expected_gain);
    EXPECT_EQ(trace.at("start").at("z_angle_units"), -10923);
    ASSERT_EQ(trace.at("steps").size(), static_cast<size_t>(cordic_steps));
    for (int i = 0; i < cordic_steps; ++i) {
        const nlohmann::json& s = trace.at("steps")[static_cast<size_t>(i)];
        EXPECT_EQ(s.at("arc_tan_angle_units"), expected_arc_tan[i]) << "step " << i;
        EXPECT_EQ(s.at("x_units"), sixty_degree_steps[i].x);
        EXPECT_EQ(s.at("y_units"), sixty_degree_steps[i].y);
        EXPECT_EQ(s.at("z_angle_units"), sixty_degree_steps[i].z);
    }
    EXPECT_EQ(trace.at("sine_units"), 14191);
    EXPECT_EQ(trace.at("cosine_units"), 8191);

    const ProgramRun table = run_report({"--trace=49152", "--no-timing"});
    EXPECT_NE(table.out.find("fold:   quadrant 3 (of 0 to 3), reduced angle r = 16384"), std::string::npos)
        << table.out;
    // The text shows each step's arctangent from the published table.
    EXPECT_NE(table.out.find("     0  ccw    8192 "), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("    13   cw       1       4   16383      -1\n"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("unfold: cosine = x = 4, sine = -y = -16383"), std::string::npos) << table.out;
    for (const char* wrong : {"--trace=65536", "--trace=-1", "--trace=60deg", "--trace="}) {
        const ProgramRun refused = run_report({wrong});
        EXPECT_EQ(refused.status, 2) << wrong;
        EXPECT_NE(refused.err.find("--trace needs an angle from 0 to 65535"), std::string::npos) << wrong;
    }
}

}  // namespace
