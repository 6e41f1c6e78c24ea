// cordic-report: the accuracy and speed of the fixed-point CORDIC sine and
// cosine over every input, in one run.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cordic/cordic.h"
#include "report/report.h"

namespace {

constexpr const char* usage_text =
    "Usage: cordic-report [OPTION]...\n"
    "Measure the 14-step fixed-point CORDIC sine and cosine on all 65,536 angles\n"
    "against a 128-bit MPFR reference: worst, mean and RMS error, signal to noise,\n"
    "error histogram, exact results, invariants, the first quadrant as the bench's\n"
    "statistics screen shows it, and the trade-off of 1 to 14 steps against\n"
    "accuracy and time.  Prints a table unless --json is given.\n"
    "\n"
    "  --csv=FILE     also write one row per angle to FILE ('-' for standard output)\n"
    "  --json         print the summary as JSON instead of the table\n"
    "  --plot=FILE    also draw the error against the angle, 1200x600, to FILE\n"
    "                 (FILE.svg or FILE.png)\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 if a file cannot be written, 2 for a wrong\n"
    "option.\n";

int usage_error(const char* message)
{
    if (message) std::fprintf(stderr, "cordic-report: %s\n", message);
    std::fprintf(stderr, "Try 'cordic-report --help' for more information.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    enum { option_csv = 1000, option_json, option_plot, option_version };
    const option options[] = {
        {"csv", required_argument, nullptr, option_csv},   {"json", no_argument, nullptr, option_json},
        {"plot", required_argument, nullptr, option_plot}, {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, option_version}, {nullptr, 0, nullptr, 0},
    };
    std::string csv_path;
    std::string plot_path;
    bool json = false;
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
            case 'h':
                std::fputs(usage_text, stdout);
                return 0;
            case option_version:
                std::puts("cordic-report " CORDIC_VERSION);
                return 0;
            case ':': {
                const std::string message = std::string("option '") + argv[optind - 1] + "' needs a file name";
                return usage_error(message.c_str());
            }
            default: {
                const std::string message = std::string("unrecognized option '") + argv[optind - 1] + "'";
                return usage_error(message.c_str());
            }
        }
    }
    if (optind < argc) {
        const std::string message = std::string("unexpected argument '") + argv[optind] + "'";
        return usage_error(message.c_str());
    }
    if (json && csv_path == "-") return usage_error("--json and --csv=- would both write to standard output");
    if (!plot_path.empty() && plot_path.size() >= 4) {
        const std::string tail = plot_path.substr(plot_path.size() - 4);
        if (tail != ".svg" && tail != ".png") return usage_error("the plot file must end in .svg or .png");
    } else if (!plot_path.empty()) {
        return usage_error("the plot file must end in .svg or .png");
    }

    cordic_init();
    const Report report = build_report();
    if (json)
        std::fputs(report_json(report).c_str(), stdout);
    else
        print_table(report, stdout);

    int status = 0;
    if (!csv_path.empty()) {
        std::FILE* out = csv_path == "-" ? stdout : std::fopen(csv_path.c_str(), "w");
        if (!out || !write_csv(report, out)) {
            std::fprintf(stderr, "cordic-report: cannot write %s: %s\n", csv_path.c_str(), std::strerror(errno));
            status = 1;
        }
        if (out && out != stdout) std::fclose(out);
    }
    if (!plot_path.empty()) {
        std::string problem;
        if (!write_plot(report, plot_path, problem)) {
            std::fprintf(stderr, "cordic-report: %s\n", problem.c_str());
            status = 1;
        }
    }
    return std::fflush(stdout) == 0 ? status : 1;
}
