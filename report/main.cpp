// cordic-report: the accuracy and speed of the fixed-point CORDIC sine and
// cosine over every input, in one run; and the tool that checks a port of
// the routine against it.
#include <getopt.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cordic/cordic.h"
#include "report/report.h"
#include "support/output.h"
#include "support/standard_streams.h"

namespace {

// The help; @MB@ stands for the size of the golden vectors.
constexpr const char* usage_text =
    "Usage: cordic-report [OPTION]...\n"
    "Measure the 14-step fixed-point CORDIC sine and cosine on all 65,536 angles\n"
    "against a 128-bit MPFR reference: worst, mean and RMS error, signal to noise,\n"
    "SFDR, SINAD and ENOB, worst phase and magnitude error, error histogram, exact\n"
    "results, invariants, the first quadrant as the bench's statistics screen shows\n"
    "it, and the trade-off of 1 to 14 steps against accuracy and time.  Prints a\n"
    "table unless --json, --csv=- or --vectors=- takes standard output.\n"
    "\n"
    "  --csv=FILE        also write one row per angle to FILE ('-' for standard\n"
    "                    output, then nothing else goes there)\n"
    "  --json            print the summary as JSON instead of the table\n"
    "  --plot=FILE       also draw the error against the angle, 1200x600, to FILE\n"
    "                    (FILE.svg or FILE.png)\n"
    "  --import=FILE     measure another routine's results, read as CSV from FILE\n"
    "                    ('-' for standard input): a header naming the columns\n"
    "                    angle, sine and cosine (others ignored), then whole numbers,\n"
    "                    sine and cosine in units of 1/16384, for any of the angles\n"
    "                    0 to 65535; compared bit for bit with the engine and\n"
    "                    measured against the same reference\n"
    "  --max-error=UNITS fail (exit status 1) when the worst error of the routine\n"
    "                    under test, the imported one or else the engine, is above\n"
    "                    UNITS (units of 1/16384)\n"
    "  --trace=ANGLE     show one angle (0 to 65535) step by step: the fold, the\n"
    "                    start, x, y and z after each step, the unfold\n"
    "  --vectors=FILE    write golden vectors for a test bench to FILE ('-' for\n"
    "                    standard output): for every angle the quadrant, the reduced\n"
    "                    angle, x, y and z after each of the 14 steps and the\n"
    "                    results, as CSV with a header (about @MB@ MB)\n"
    "  --no-timing       time nothing, so that two runs give the same bytes\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  success: every output written, and the verdict, if any, passed\n"
    "  1  the verdict failed (the worst error is above --max-error; without it,\n"
    "     an imported angle differs from the engine), or an output could not be\n"
    "     written (a message gives the reason)\n"
    "  2  wrong use (an unknown option, a bad value) or an import file that cannot\n"
    "     be read or is malformed; found before any work, and nothing else is\n"
    "     written\n";

std::string usage()
{
    std::string help = usage_text;
    help.replace(help.find("@MB@"), 4, std::to_string(vectors_megabytes));
    return help;
}

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "cordic-report: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'cordic-report --help' for more information.\n");
    return 2;
}

// --help and --version: one text to standard output, checked.
int print_and_exit(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    return flush_standard_output("cordic-report") ? 0 : 1;
}

bool parse_angle(const char* text, uint16_t& angle)
{
    const char* end = text + std::strlen(text);
    unsigned long value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || stop == text || value > 65535) return false;
    angle = static_cast<uint16_t>(value);
    return true;
}

bool parse_units(const char* text, double& units)
{
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    units = std::strtod(text, &end);
    return errno == 0 && *end == '\0' && std::isfinite(units) && units >= 0;
}

// Reads the import from `path` ('-': standard input).  False with
// `problem` set.
bool load_import(const std::string& path, const std::string& name, Results& results, std::string& problem)
{
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "r");
    if (!in) {
        problem = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = read_import(in, name, results, problem);
    if (in != stdin) std::fclose(in);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!open_standard_descriptors()) return 3;
    enum {
        option_csv = 1000,
        option_json,
        option_plot,
        option_import,
        option_max_error,
        option_trace,
        option_vectors,
        option_no_timing,
        option_version
    };
    const option options[] = {
        {"csv", required_argument, nullptr, option_csv},
        {"json", no_argument, nullptr, option_json},
        {"plot", required_argument, nullptr, option_plot},
        {"import", required_argument, nullptr, option_import},
        {"max-error", required_argument, nullptr, option_max_error},
        {"trace", required_argument, nullptr, option_trace},
        {"vectors", required_argument, nullptr, option_vectors},
        {"no-timing", no_argument, nullptr, option_no_timing},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, option_version},
        {nullptr, 0, nullptr, 0},
    };
    std::string csv_path;
    std::string plot_path;
    std::string import_path;
    std::string vectors_path;
    bool json = false;
    ReportRequest request;
    opterr = 0;  // wrong options are named here, under the program's own name
    for (;;) {
        const int c = getopt_long(argc, argv, ":h", options, nullptr);
        if (c == -1) break;
        switch (c) {
            case option_csv:
                csv_path = optarg;
                if (csv_path.empty()) return usage_error("--csv needs a file name");
                break;
            case option_json:
                json = true;
                break;
            case option_plot:
                plot_path = optarg;
                if (plot_path.empty()) return usage_error("--plot needs a file name");
                break;
            case option_import:
                import_path = optarg;
                if (import_path.empty()) return usage_error("--import needs a file name");
                break;
            case option_vectors:
                vectors_path = optarg;
                if (vectors_path.empty()) return usage_error("--vectors needs a file name");
                break;
            case option_max_error: {
                double units = 0;
                if (!parse_units(optarg, units))
                    return usage_error(std::string("--max-error needs a number of units, 0 or more, not '") + optarg +
                                       "'");
                request.max_error_units = units;
                break;
            }
            case option_trace: {
                uint16_t angle = 0;
                if (!parse_angle(optarg, angle))
                    return usage_error(std::string("--trace needs an angle from 0 to 65535, not '") + optarg + "'");
                request.trace = angle;
                break;
            }
            case option_no_timing:
                request.timing = false;
                break;
            case 'h':
                return print_and_exit(usage());
            case option_version:
                return print_and_exit("cordic-report " CORDIC_VERSION "\n");
            case ':': {
                const std::string message = std::string("option '") + argv[optind - 1] + "' needs a value";
                return usage_error(message);
            }
            default: {
                const std::string message = std::string("unrecognized option '") + argv[optind - 1] + "'";
                return usage_error(message);
            }
        }
    }
    if (optind < argc) return usage_error(std::string("unexpected argument '") + argv[optind] + "'");
    const int stdout_users = json + (csv_path == "-") + (vectors_path == "-");
    if (stdout_users > 1)
        return usage_error("only one of --json, --csv=- and --vectors=- can write to standard output");
    if (!plot_path.empty() && !plot_path_ok(plot_path)) return usage_error("the plot file must end in .svg or .png");
    // Outputs that are one file, however spelled, would lose one of them.
    std::vector<std::pair<std::string, std::string>> outputs = {{"standard output", "-"}};  // how named, path
    for (const auto& [option, path] :
         {std::pair{"--csv=", &csv_path}, {"--vectors=", &vectors_path}, {"--plot=", &plot_path}})
        if (!path->empty() && *path != "-") outputs.emplace_back(option + *path, *path);
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (same_output(outputs[i].second, outputs[j].second))
                return usage_error(outputs[j].first + " and " + outputs[i].first + " are the same file");
    const bool table = stdout_users == 0;

    // Everything that can be found wrong is found before the work: the
    // import is read and checked, and every output is opened (a file's
    // temporary is created beside it).
    Results imported;
    if (!import_path.empty()) {
        request.import_name = import_path == "-" ? "standard input" : import_path;
        std::string problem;
        if (!load_import(import_path, request.import_name, imported, problem)) {
            std::fprintf(stderr, "cordic-report: %s\n", problem.c_str());
            return 2;
        }
        request.imported = &imported;
    }
    Output standard_output;
    standard_output.open("-");
    auto open_file = [&](const std::string& path) {
        std::unique_ptr<Output> out;
        if (path.empty() || path == "-") return out;
        out = std::make_unique<Output>();
        if (!out->open(path)) std::fprintf(stderr, "cordic-report: %s\n", out->problem().c_str());
        return out;
    };
    const std::unique_ptr<Output> csv_file = open_file(csv_path);
    const std::unique_ptr<Output> vectors_file = open_file(vectors_path);
    const std::unique_ptr<Output> plot_file = open_file(plot_path);
    for (const auto* file : {&csv_file, &vectors_file, &plot_file}) {
        if (*file && !(*file)->ok()) return 1;
    }
    Output& csv_out = csv_file ? *csv_file : standard_output;
    Output& vectors_out = vectors_file ? *vectors_file : standard_output;

    cordic_init();
    const Report report = build_report(request);

    if (json) standard_output.put(report_json(report));
    if (table) print_table(report, standard_output);
    if (!csv_path.empty()) write_csv(report, csv_out);
    if (!vectors_path.empty()) write_vectors(vectors_out);

    int status = 0;
    auto finish = [&](Output& out) {
        if (!out.commit()) {
            std::fprintf(stderr, "cordic-report: %s\n", out.problem().c_str());
            status = 1;
        }
    };
    finish(standard_output);
    if (csv_file) finish(*csv_file);
    if (vectors_file) finish(*vectors_file);
    if (plot_file) {
        std::string problem;
        if (write_plot(report, plot_path, *plot_file, problem)) {
            finish(*plot_file);
        } else {
            std::fprintf(stderr, "cordic-report: %s\n", problem.c_str());
            status = 1;
        }
    }
    if (!report.verdict.passed) {
        std::fprintf(stderr, "cordic-report: %s\n", report.verdict.reason.c_str());
        status = 1;
    }
    return status;
}
