// cordic-report: its figures, and the files and messages of the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cordic/cordic.h"
#include "report/report.h"

namespace {

// The report, built once for the tests that read its figures.
const Report& report()
{
    static const Report r = [] {
        cordic_init();
        return build_report();
    }();
    return r;
}

struct ProgramRun {
    int status;
    std::string output;  // standard output and standard error together
};

ProgramRun run_report(const std::string& arguments)
{
    const std::string command = std::string(CORDIC_REPORT_PATH) + " " + arguments + " 2>&1";
    ProgramRun run{-1, ""};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

std::string temporary_path(const char* name)
{
    return ::testing::TempDir() + name;
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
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
    }
    // Every step more helps, and fourteen is the engine.
    ASSERT_EQ(r.sweep.size(), 14u);
    for (size_t i = 1; i < r.sweep.size(); ++i)
        EXPECT_LT(r.sweep[i].analysis.sine.rms, r.sweep[i - 1].analysis.sine.rms) << i + 1 << " steps";
    EXPECT_EQ(r.sweep.back().analysis.sine.worst, r.full.sine.worst);
    EXPECT_EQ(r.sweep.back().analysis.cosine.exact, r.full.cosine.exact);
    // Exact in 16 bits: the half turn flips both signs for every angle.
    EXPECT_EQ(r.invariants.half_turn, angle_count);
    // The library the screens compare with is far below a unit out.
    EXPECT_LT(std::max(r.library.sine_worst, r.library.cosine_worst) * 16384, 1e-9L);
}

TEST(Report, CsvHasEveryAngleAsTheEngineGivesIt)
{
    const std::string path = temporary_path("cordic-report.csv");
    const ProgramRun run = run_report("--csv=" + path);
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream csv(path);
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "angle,degrees,sine,cosine,reference_sine,reference_cosine,error_sine,error_cosine");
    cordic_init();
    uint32_t rows = 0;
    while (std::getline(csv, line)) {
        unsigned angle;
        double degrees, ref_s, ref_c, err_s, err_c;
        int s, c;
        ASSERT_EQ(std::sscanf(line.c_str(), "%u,%lf,%d,%d,%lf,%lf,%lf,%lf", &angle, &degrees, &s, &c, &ref_s, &ref_c,
                              &err_s, &err_c),
                  8)
            << line;
        ASSERT_EQ(angle, rows);
        int16_t engine_s, engine_c;
        cordic_sin_cos(static_cast<uint16_t>(angle), engine_s, engine_c);
        ASSERT_EQ(s, engine_s) << line;
        ASSERT_EQ(c, engine_c) << line;
        ASSERT_NEAR(err_s, s / 16384.0 - ref_s, 1e-9) << line;
        ASSERT_NEAR(err_c, c / 16384.0 - ref_c, 1e-9) << line;
        ++rows;
    }
    EXPECT_EQ(rows, angle_count);
    std::remove(path.c_str());
}

TEST(Report, JsonHoldsTheTablesFigures)
{
    const ProgramRun table = run_report("");
    const ProgramRun json_run = run_report("--json");
    ASSERT_EQ(table.status, 0) << table.output;
    ASSERT_EQ(json_run.status, 0) << json_run.output;
    const nlohmann::json json = nlohmann::json::parse(json_run.output);
    const nlohmann::json& full = json.at("full_turn");
    for (const char* function : {"sine", "cosine"}) {
        const double worst = full.at(function).at("worst");
        const std::string shown = formatted("%.6f", worst) + " (" + formatted("%.2f", worst * 16384) + " units)";
        EXPECT_NE(table.output.find(shown), std::string::npos) << function << ": " << shown;
        const double mean = full.at(function).at("mean_abs");
        EXPECT_NE(table.output.find(formatted("%.6f", mean)), std::string::npos) << function;
    }
    const std::string screen_line =
        "Worst error = " + formatted("%8.5f", json.at("statistics_screen").at("worst")) +
        "  Average error = " + formatted("%8.5f", json.at("statistics_screen").at("average"));
    EXPECT_NE(table.output.find(screen_line), std::string::npos) << screen_line;
    EXPECT_EQ(screen_line, "Worst error =  0.00064  Average error =  0.00011");
    EXPECT_EQ(json.at("sweep").size(), 14u);
    EXPECT_EQ(json.at("angles"), 65536);
}

TEST(Report, PlotIsAnImageOfTheStatedSize)
{
    const std::string png = temporary_path("cordic-report.png");
    const std::string svg = temporary_path("cordic-report.svg");
    const ProgramRun run = run_report("--plot=" + png + " --json");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run_report("--plot=" + svg + " --json").status, 0);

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
    EXPECT_NE(drawing.find("width=\"1200pt\" height=\"600pt\""), std::string::npos) << drawing.substr(0, 300);
    EXPECT_NE(drawing.find("</svg>"), std::string::npos);
    std::remove(png.c_str());
    std::remove(svg.c_str());
}

TEST(Report, WrongUseGivesAMessageAndStatusTwo)
{
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"--bogus", 2, "unrecognized option '--bogus'"},
        {"-x", 2, "unrecognized option '-x'"},
        {"--csv", 2, "option '--csv' needs a file name"},
        {"--plot", 2, "option '--plot' needs a file name"},
        {"--plot=out.gif", 2, "the plot file must end in .svg or .png"},
        {"stray", 2, "unexpected argument 'stray'"},
        {"--json --csv=-", 2, "would both write to standard output"},
        {"--csv=/nonexistent-dir/out.csv", 1, "cannot write /nonexistent-dir/out.csv"},
        {"--plot=/nonexistent-dir/out.png", 1, "cannot write /nonexistent-dir/out.png"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_report(c.arguments + (c.status == 1 ? " --json" : ""));
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        if (c.status == 2) {
            EXPECT_NE(run.output.find("Try 'cordic-report --help'"), std::string::npos) << c.arguments;
        }
    }
    const ProgramRun help = run_report("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: cordic-report [OPTION]...", 0), 0u);
}

}  // namespace
