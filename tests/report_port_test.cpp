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

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

TEST(ReportImport, TheEnginesOwnCsvAgreesOnEveryAngle)
{
    const ScratchFolder scratch;
    const std::string csv = scratch.path("engine.csv");
    ASSERT_EQ(run_report({"--csv=" + csv, "--no-timing"}).status, 0);
    const ProgramRun run = run_report({"--import=" + csv, "--json", "--no-timing"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const nlohmann::json json = nlohmann::json::parse(run.out);
    const nlohmann::json& im = json.at("import");
    EXPECT_EQ(im.at("angles").at("count"), 65536);
    EXPECT_EQ(im.at("equal_to_engine").at("count"), 65536);
    EXPECT_EQ(im.at("equal_to_engine").at("out_of"), 65536);
    EXPECT_TRUE(im.at("first_differences").empty());
    EXPECT_EQ(im.at("imported").at("cosine").at("worst"), json.at("full_turn").at("cosine").at("worst"));
    EXPECT_EQ(im.at("imported").at("sine").at("spectrum"), json.at("full_turn").at("sine").at("spectrum"));
    EXPECT_EQ(json.at("verdict").at("routine"), "imported");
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
    EXPECT_EQ(run.err, "cordic-report: 1 of 65536 imported angles differ from the engine, the first at angle 10923\n");
    EXPECT_NE(run.out.find("Imported results: standard input, 65536 of 65536 angles"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("equal to the engine bit for bit: 65535 of 65536"), std::string::npos);
    EXPECT_NE(run.out.find("    10923        14191           8191          14190             8191\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Verdict: FAIL"), std::string::npos);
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
    EXPECT_NE(run.err.find("imported angles differ from the engine"), std::string::npos) << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    const nlohmann::json& im = json.at("import");
    for (const char* function : {"sine", "cosine"}) {
        const double worst = im.at("imported").at(function).at("worst_units");
        EXPECT_LE(worst, 0.5) << function;
        EXPECT_GT(worst, 0.49) << function;
        EXPECT_EQ(im.at("imported").at(function).at("exact").at("count"), 65536) << function;
    }
    EXPECT_LT(im.at("equal_to_engine").at("count").get<uint32_t>(), 65536u / 10);
    EXPECT_EQ(im.at("first_differences").size(), differences_listed);
    EXPECT_GT(im.at("imported").at("sine").at("spectrum").at("sinad_db").get<double>(),
              json.at("full_turn").at("sine").at("spectrum").at("sinad_db").get<double>());
    const double worst = json.at("verdict").at("worst_units");
    EXPECT_EQ(worst, std::max(im.at("imported").at("sine").at("worst_units").get<double>(),
                              im.at("imported").at("cosine").at("worst_units").get<double>()));

    const ProgramRun bounded =
        run_report({"--import=" + scratch.path("rounded.csv"), "--max-error=0.5", "--no-timing", "--json"});
    EXPECT_EQ(bounded.status, 0) << bounded.err;
    EXPECT_EQ(bounded.err, "");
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
    EXPECT_NE(table.out.find(", 1000 of 65536 angles"), std::string::npos);
    EXPECT_NE(table.out.find("equal to the engine bit for bit: 1000 of 1000 (100.0 %)"), std::string::npos);
    EXPECT_NE(table.out.find("SFDR, SINAD, ENOB    need all 65536 angles"), std::string::npos) << table.out;

    const ProgramRun json_run = run_report({"--import=" + scratch.path("subset.csv"), "--no-timing", "--json"});
    const nlohmann::json im = nlohmann::json::parse(json_run.out).at("import");
    EXPECT_EQ(im.at("imported").at("angles"), 1000);
    EXPECT_FALSE(im.at("imported").at("sine").contains("spectrum"));
    EXPECT_EQ(im.at("imported").at("sine"), im.at("engine_on_the_same_angles").at("sine"));
    EXPECT_GE(im.at("imported").at("sine").at("worst_angle").get<int>(), 20000);
}

TEST(ReportImport, AMalformedFileIsNamedWithItsLineAndStatusTwo)
{
    const ScratchFolder scratch;
    struct Case {
        const char* why;
        std::string content;
        std::string message;  // after "FILE:"
    };
    const std::string header = "angle,sine,cosine\n";
    const Case cases[] = {
        {"empty", "", "1: no header: expected a line naming the columns angle, sine and cosine"},
        {"missing column", "angle,sine\n1,2\n", "1: the header has no column 'cosine'"},
        {"column twice", "angle,sine,cosine,sine\n", "1: the header names the column 'sine' twice"},
        {"header only", header, "2: no results after the header"},
        {"a fraction", header + "0,1.5,2\n", "2: sine '1.5' is not a whole number"},
        {"a word", header + "0,1,2\nten,3,4\n", "3: angle 'ten' is not a whole number"},
        {"an empty field", header + "0,,2\n", "2: sine '' is not a whole number"},
        {"a short row", header + "0,1,2\n1,5\n", "3: the row has 2 fields, the header 3 or more"},
        {"angle past the turn", header + "65536,0,0\n", "2: angle 65536 is outside 0 to 65535"},
        {"negative angle", header + "-1,0,0\n", "2: angle -1 is outside 0 to 65535"},
        {"sine too big", header + "5,32768,0\n", "2: sine 32768 is outside -32768 to 32767"},
        {"cosine too small", header + "5,0,-32769\n", "2: cosine -32769 is outside -32768 to 32767"},
        {"a duplicated angle, blank line counted", header + "7,1,2\n\n7,1,2\n",
         "4: angle 7 is given twice (first on line 2)"},
        {"a line without end", header + std::string(5000, '1'), "2: the line is longer than 4096 characters"},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.path("bad.csv");
        write_file(path, c.content);
        const ProgramRun run = run_report({"--import=" + path});
        EXPECT_EQ(run.status, 2) << c.why;
        EXPECT_EQ(run.err, "cordic-report: " + path + ":" + c.message + "\n") << c.why;
        EXPECT_EQ(run.out, "") << c.why << ": nothing is printed as if it were a result";
    }
    const ProgramRun missing = run_report({"--import=" + scratch.path("absent.csv")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "cordic-report: cannot read " + scratch.path("absent.csv") + ": No such file or directory\n");
    const ProgramRun folder = run_report({"--import=" + scratch.folder()});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("Is a directory"), std::string::npos) << folder.err;
}

TEST(ReportVerdict, MaxErrorJustAboveAndJustBelowTheEnginesWorst)
{
    cordic_init();
    ReportRequest untimed;
    untimed.timing = false;
    const Report r = build_report(untimed);
    const double worst = std::max(r.full.sine.worst, r.full.cosine.worst) * 16384;  // 10.54 units
    char above[32], below[32];
    std::snprintf(above, sizeof above, "--max-error=%.4f", worst + 0.001);
    std::snprintf(below, sizeof below, "--max-error=%.4f", worst - 0.001);

    const ProgramRun pass = run_report({above, "--no-timing"});
    EXPECT_EQ(pass.status, 0) << pass.err;
    EXPECT_EQ(pass.err, "");
    EXPECT_NE(pass.out.find("Verdict: pass"), std::string::npos);

    const ProgramRun fail = run_report({below, "--no-timing"});
    EXPECT_EQ(fail.status, 1);
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "cordic-report: the engine's worst error, %.4f units (cosine at angle 16229), is above %s\n", worst,
                  below);
    EXPECT_EQ(fail.err, reason);
}

TEST(ReportTrace, SixtyDegreesStepByStep)
{
    cordic_init();
    const Trace t = trace_rotation(10923);
    EXPECT_EQ(t.quadrant, 1);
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
    EXPECT_EQ(trace.at("quadrant"), 1);
    EXPECT_EQ(trace.at("start").at("z"), -10923);
    ASSERT_EQ(trace.at("steps").size(), static_cast<size_t>(cordic_steps));
    for (int i = 0; i < cordic_steps; ++i) {
        const nlohmann::json& s = trace.at("steps")[static_cast<size_t>(i)];
        EXPECT_EQ(s.at("x"), sixty_degree_steps[i].x);
        EXPECT_EQ(s.at("y"), sixty_degree_steps[i].y);
        EXPECT_EQ(s.at("z"), sixty_degree_steps[i].z);
    }
    EXPECT_EQ(trace.at("sine"), 14191);
    EXPECT_EQ(trace.at("cosine"), 8191);

    const ProgramRun table = run_report({"--trace=49152", "--no-timing"});
    EXPECT_NE(table.out.find("fold:   quadrant 4, reduced angle r = 16384"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("unfold: cosine = x = 4, sine = -y = -16383"), std::string::npos) << table.out;
    for (const char* wrong : {"--trace=65536", "--trace=-1", "--trace=60deg", "--trace="}) {
        const ProgramRun refused = run_report({wrong});
        EXPECT_EQ(refused.status, 2) << wrong;
        EXPECT_NE(refused.err.find("--trace needs an angle from 0 to 65535"), std::string::npos) << wrong;
    }
}

// The golden vectors: a header, a row for every angle whose results are the
// engine's, the row of 60 degrees as worked out by hand, and the size that
// --help states.
TEST(ReportVectors, EveryAngleStepByStep)
{
    const ProgramRun run = run_report({"--vectors=-", "--no-timing"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = split(run.out, '\n');
    ASSERT_EQ(lines.size(), angle_count + 1);
    const std::vector<std::string> header = split(lines[0], ',');
    ASSERT_EQ(header.size(), 3u + 3 * cordic_steps + 2);
    EXPECT_EQ(header[0], "angle");
    EXPECT_EQ(header[1], "quadrant");
    EXPECT_EQ(header[2], "reduced");
    EXPECT_EQ(header[3], "x0");
    EXPECT_EQ(header[3 + 3 * 13 + 2], "z13");
    EXPECT_EQ(header[header.size() - 2], "sine");
    EXPECT_EQ(header.back(), "cosine");

    cordic_init();
    for (uint32_t a = 0; a < angle_count; ++a) {
        const std::vector<std::string> row = split(lines[a + 1], ',');
        ASSERT_EQ(row.size(), header.size()) << lines[a + 1];
        ASSERT_EQ(std::stoul(row[0]), a);
        int16_t s, c;
        cordic_sin_cos(static_cast<uint16_t>(a), s, c);
        ASSERT_EQ(std::stoi(row[row.size() - 2]), s) << "angle " << a;
        ASSERT_EQ(std::stoi(row.back()), c) << "angle " << a;
        // The last step's y and x are the results before the unfold.
        ASSERT_EQ(std::abs(std::stoi(row[3 + 3 * 13 + 1])), std::abs(s)) << "angle " << a;
        ASSERT_EQ(std::abs(std::stoi(row[3 + 3 * 13])), std::abs(c)) << "angle " << a;
    }
    const std::vector<std::string> sixty = split(lines[10923 + 1], ',');
    EXPECT_EQ(sixty[1], "1");
    EXPECT_EQ(sixty[2], "10923");
    for (int i = 0; i < cordic_steps; ++i) {
        const size_t at = 3 + 3 * static_cast<size_t>(i);
        EXPECT_EQ(std::stoi(sixty[at]), sixty_degree_steps[i].x) << "step " << i;
        EXPECT_EQ(std::stoi(sixty[at + 1]), sixty_degree_steps[i].y) << "step " << i;
        EXPECT_EQ(std::stoi(sixty[at + 2]), sixty_degree_steps[i].z) << "step " << i;
    }

    const std::string help = run_report({"--help"}).out;
    const std::string stated =
        "(about " + std::to_string(std::lround(static_cast<double>(run.out.size()) / 1e6)) + " MB)";
    EXPECT_NE(help.find(stated), std::string::npos) << "the vectors are " << run.out.size() << " bytes";
}

}  // namespace
