// cordic-report's outputs: machine-readable forms tools can trust, wrong use
// refused before any work, and every failure to write reported with its
// reason, with no partial file left and an existing file kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "report/plot.h"
#include "report/report.h"
#include "support/output.h"
#include "tests/report_run.h"

namespace {

size_t count_of(const std::string& text, char c)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

TEST(ReportOutput, CsvHasEveryAngleAsTheEngineGivesIt)
{
    const ScratchFolder scratch;
    const std::string path = scratch.path("angles.csv");
    const ProgramRun run = run_report({"--csv=" + path});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream csv(read_file(path));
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
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"angles.csv"}) << "no temporary left behind";
}

// With --csv=- standard output is the CSV from its first byte to its last.
TEST(ReportOutput, CsvToStandardOutputIsOnlyCsv)
{
    const ProgramRun run = run_report({"--csv=-"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("angle,degrees,sine,cosine,", 0), 0u);
    EXPECT_EQ(count_of(run.out, '\n'), angle_count + 1);
    EXPECT_EQ(run.out.back(), '\n');
    std::istringstream csv(run.out);
    std::string line;
    while (std::getline(csv, line)) ASSERT_EQ(count_of(line, ','), 7u) << line;
}

// Nothing timed, nothing else that changes: two runs give the same bytes.
TEST(ReportOutput, NoTimingGivesTheSameBytesTwice)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--no-timing"}, std::vector<std::string>{"--no-timing", "--json"}}) {
        const ProgramRun first = run_report(arguments);
        const ProgramRun second = run_report(arguments);
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_GT(first.out.size(), 1000u);
        EXPECT_TRUE(first.out == second.out) << arguments.back();
        EXPECT_EQ(first.out.find("ns/call"), std::string::npos) << arguments.back();
        EXPECT_EQ(first.out.find("ns a call"), std::string::npos) << arguments.back();
        EXPECT_EQ(first.out.find("nanoseconds"), std::string::npos) << arguments.back();
    }
    const ProgramRun timed = run_report({"--json"});
    EXPECT_NE(timed.out.find("\"nanoseconds_per_call\""), std::string::npos);
}

TEST(ReportOutput, WrongUseGivesAMessageAndStatusTwo)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"-x"}, "unrecognized option '-x'"},
        {{"--csv"}, "option '--csv' needs a value"},
        {{"--plot"}, "option '--plot' needs a value"},
        {{"--plot=out.gif"}, "the plot file must end in .svg or .png"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--json", "--csv=-"}, "only one of --json, --csv=- and --vectors=- can write to standard output"},
        {{"--vectors=-", "--csv=-"}, "only one of --json, --csv=- and --vectors=- can write to standard output"},
        {{"--max-error=-1"}, "--max-error needs a number of units, 0 or more, not '-1'"},
        {{"--max-error=ten"}, "--max-error needs a number of units, 0 or more, not 'ten'"},
        {{"--max-error=nan"}, "--max-error needs a number of units, 0 or more, not 'nan'"},
        {{"--import="}, "--import needs a file name"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_report(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments[0];
        EXPECT_EQ(run.err,
                  std::string("cordic-report: ") + c.message + "\nTry 'cordic-report --help' for more information.\n")
            << c.arguments[0];
        EXPECT_EQ(run.out, "") << c.arguments[0];
    }
    const ProgramRun help = run_report({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: cordic-report [OPTION]...", 0), 0u);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    const ProgramRun version = run_report({"--version"});
    EXPECT_EQ(version.out, "cordic-report " CORDIC_VERSION "\n");
}

// The immutable attribute: a folder nothing can be created in, not even by
// root, on file systems that have it (ext4, xfs, btrfs, tmpfs).
class ImmutableFolder {
public:
    explicit ImmutableFolder(const std::string& path) : path_(path) { set(true); }
    ~ImmutableFolder() { set(false); }
    bool held() const { return held_; }

private:
    void set(bool on)
    {
        const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            held_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
        }
        close(fd);
    }
    std::string path_;
    bool held_ = false;
};

// An output that cannot be opened is found before the report is computed:
// nothing of the report is printed, and the message gives the reason.
TEST(ReportOutput, AFolderThatCannotBeWrittenIsFoundBeforeAnyWork)
{
    const ScratchFolder scratch;
    const std::string missing = scratch.path("missing");
    for (const std::string& option : {"--csv=" + missing + "/angles.csv", "--vectors=" + missing + "/vectors.csv",
                                      "--plot=" + missing + "/error.png", "--plot=" + missing + "/error.svg"}) {
        const ProgramRun run = run_report({option});
        const std::string path = option.substr(option.find('=') + 1);
        EXPECT_EQ(run.status, 3) << option;
        EXPECT_EQ(run.err, "cordic-report: cannot write " + path + ": No such file or directory\n") << option;
        EXPECT_EQ(run.out, "") << option << ": the report is not computed and printed first";
    }

    const std::string locked = scratch.path("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    ImmutableFolder immutable(locked);
    if (getuid() == 0 && !immutable.held()) {
        // Permission bits do not stop root, and this file system has no
        // immutable attribute: there is no honest read-only folder here.
        GTEST_SKIP() << "running as root on a file system without the immutable attribute";
    }
    for (const std::string& option : {"--csv=" + locked + "/angles.csv", "--plot=" + locked + "/error.svg"}) {
        const ProgramRun run = run_report({option});
        const std::string path = option.substr(option.find('=') + 1);
        EXPECT_EQ(run.status, 3) << option;
        const char* reason = immutable.held() ? "Operation not permitted" : "Permission denied";
        EXPECT_EQ(run.err, "cordic-report: cannot write " + path + ": " + reason + "\n") << option;
        EXPECT_EQ(run.out, "") << option;
    }
}

// Standard output on a full device, and a file that is the full device:
// each form of output says it failed and why, and exits 3.
TEST(ReportOutput, AFullDeviceIsReportedForEachOutput)
{
    const ScratchFolder scratch;
    // A plot file must end in .svg or .png: a link so named leads to the device.
    const std::string full_png = scratch.path("full.png");
    ASSERT_EQ(symlink("/dev/full", full_png.c_str()), 0);
    struct Case {
        std::vector<std::string> arguments;
        bool stdout_full;  // standard output is /dev/full (else the named file is)
        std::string failed;
    };
    const Case cases[] = {
        {{"--no-timing"}, true, "standard output"},
        {{"--json", "--no-timing"}, true, "standard output"},
        {{"--csv=-", "--no-timing"}, true, "standard output"},
        {{"--vectors=-", "--no-timing"}, true, "standard output"},
        {{"--help"}, true, "standard output"},
        {{"--version"}, true, "standard output"},
        {{"--csv=/dev/full", "--json", "--no-timing"}, false, "/dev/full"},
        {{"--vectors=/dev/full", "--json", "--no-timing"}, false, "/dev/full"},
        {{"--plot=" + full_png, "--json", "--no-timing"}, false, full_png},
    };
    for (const Case& c : cases) {
        RunSetup setup;
        if (c.stdout_full) setup.stdout_path = "/dev/full";
        const ProgramRun run = run_report(c.arguments, setup);
        EXPECT_EQ(run.status, 3) << c.arguments[0];
        EXPECT_EQ(run.err, "cordic-report: cannot write " + c.failed + ": No space left on device\n") << c.arguments[0];
    }
    struct stat device;
    ASSERT_EQ(stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode)) << "the device is written, never replaced";
}

// A reader that has gone away, with SIGPIPE ignored: the write fails with
// EPIPE, which is reported, where it once passed for success.
TEST(ReportOutput, ABrokenPipeIsReported)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--no-timing"}, std::vector<std::string>{"--json", "--no-timing"},
          std::vector<std::string>{"--help"}}) {
        RunSetup setup;
        setup.reader_gone = true;
        const ProgramRun run = run_report(arguments, setup);
        EXPECT_EQ(run.status, 3) << arguments[0];
        EXPECT_EQ(run.err, "cordic-report: cannot write standard output: Broken pipe\n") << arguments[0];
    }
}

// A file that fails part way (here the file-size limit, which stops root
// too) leaves nothing of itself behind, and the file it would have replaced
// keeps its contents; a run that succeeds replaces it whole, keeping its
// permissions.
TEST(ReportOutput, AnExistingFileSurvivesAFailedRun)
{
    const ScratchFolder scratch;
    for (const std::string name : {"angles.csv", "vectors.csv", "error.svg", "error.png"}) {
        const std::string path = scratch.path(name);
        write_file(path, "the results of last week\n");
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        const std::string option = (name == "angles.csv"    ? "--csv="
                                    : name == "vectors.csv" ? "--vectors="
                                                            : "--plot=") +
                                   path;
        RunSetup limited;
        limited.file_size_limit = 16 * 1024;
        const ProgramRun failed = run_report({option, "--json", "--no-timing"}, limited);
        EXPECT_EQ(failed.status, 3) << name;
        EXPECT_EQ(failed.err, "cordic-report: cannot write " + path + ": File too large\n") << name;
        EXPECT_EQ(read_file(path), "the results of last week\n") << name;
        EXPECT_EQ(scratch.names(), std::vector<std::string>{name}) << "no partial file left";

        const ProgramRun replaced = run_report({option, "--json", "--no-timing"});
        EXPECT_EQ(replaced.status, 0) << name << replaced.err;
        EXPECT_GT(read_file(path).size(), 16u * 1024) << name;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u) << name;
        EXPECT_EQ(scratch.names(), std::vector<std::string>{name});
        std::remove(path.c_str());
    }
}

// A run that a signal ends (here SIGPIPE, as when `| head` stops reading
// the table) removes its temporary files on the way out.
TEST(ReportOutput, ARunEndedByASignalLeavesNoTemporary)
{
    const ScratchFolder scratch;
    const std::string path = scratch.path("angles.csv");
    write_file(path, "the results of last week\n");
    RunSetup setup;
    setup.reader_gone = true;
    setup.ignore_sigpipe = false;
    const ProgramRun run = run_report({"--csv=" + path, "--no-timing"}, setup);
    EXPECT_EQ(run.status, 128 + SIGPIPE);
    EXPECT_EQ(read_file(path), "the results of last week\n");
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"angles.csv"});
}

}  // namespace
