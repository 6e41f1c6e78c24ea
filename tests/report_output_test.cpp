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

#include <cstdlib>
#include <cstring>
#include <filesystem>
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
    EXPECT_EQ(line,
              "angle_units,degrees,sine_units,cosine_units,reference_sine_fraction,reference_cosine_fraction,"
              "error_sine_units,error_cosine_units");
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
        ASSERT_NEAR(err_s, s - ref_s * 16384, 1e-6) << line;
        ASSERT_NEAR(err_c, c - ref_c * 16384, 1e-6) << line;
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
    EXPECT_EQ(run.out.rfind("angle_units,degrees,sine_units,cosine_units,", 0), 0u);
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
        {{"--json", "--csv=-"},
         "only one of --json, --csv=-, --vectors=-, --junit=-, --github-annotations=- and --gitlab-code-quality=- can "
         "write to standard output"},
        {{"--vectors=-", "--csv=-"},
         "only one of --json, --csv=-, --vectors=-, --junit=-, --github-annotations=- and --gitlab-code-quality=- can "
         "write to standard output"},
        {{"--max-error=-1"}, "--max-error needs a number of units, 0 or more, not '-1'"},
        {{"--max-error=ten"}, "--max-error needs a number of units, 0 or more, not 'ten'"},
        {{"--max-error=nan"}, "--max-error needs a number of units, 0 or more, not 'nan'"},
        {{"--import="}, "--import needs a file name"},
        // Options that shape an output not asked for.
        {{"--stride=8"}, "--stride needs --vectors-format=c-header: it picks the C header's angles"},
        {{"--vectors=v.csv", "--stride=8"}, "--stride needs --vectors-format=c-header: it picks the C header's angles"},
        {{"--vectors-format=readmemh"}, "--vectors-format needs --vectors: it says how the golden vectors are written"},
        {{"--html=-"}, "--html writes a file: give it a name, not '-'"},
        // Another member's CI forms and page are held to the same rules.
        {{"--format=18/18/16", "--html=-"}, "--html writes a file: give it a name, not '-'"},
        {{"--format=16/16/13", "--junit=-", "--github-annotations=-"},
         "only one of --json, --csv=-, --vectors=-, --junit=-, --github-annotations=- and --gitlab-code-quality=- can "
         "write to standard output"},
        {{"--trace=1", "--csv=-"}, "--trace writes to standard output, which --csv=- takes"},
        {{"--trace=1", "--vectors=-"}, "--trace writes to standard output, which --vectors=- takes"},
        {{"--trace=1", "--junit=-"}, "--trace writes to standard output, which --junit=- takes"},
        {{"--trace=1", "--gitlab-code-quality=-"},
         "--trace writes to standard output, which --gitlab-code-quality=- takes"},
        {{"--trace=\x1b[2J\x1b]0;title\x07"},
         "--trace needs an angle from 0 to 65535, not '\\x1b[2J\\x1b]0;title\\x07'"},
        {{"--\xc2\x9b"
          "2J"},
         "unrecognized option '--\\xc2\\x9b2J'"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_report(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments[0];
        EXPECT_EQ(run.err, std::string("cordic-report: error: ") + c.message +
                               "\nTry 'cordic-report --help' for more information.\n")
            << c.arguments[0];
        EXPECT_EQ(run.out, "") << c.arguments[0];
    }
    // Names from the command line in the other messages: shown the same way.
    const ProgramRun folder = run_report({"--csv=/no/such/\x1b[2J/a.csv"});
    EXPECT_EQ(folder.status, 3);
    EXPECT_EQ(folder.err, "cordic-report: error: cannot write /no/such/\\x1b[2J/a.csv: No such file or directory\n");
    const ProgramRun import = run_report({"--import=/no/such/\x1b]0;title\x07.csv"});
    EXPECT_EQ(import.status, 2);
    EXPECT_EQ(import.err,
              "cordic-report: error: cannot read /no/such/\\x1b]0;title\\x07.csv: No such file or directory\n");
    const ProgramRun help = run_report({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: cordic-report [OPTION]...", 0), 0u);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    // Only option lines (a dash at column 2 or 6) start with blanks and a
    // dash, as the completions and the man page's check read them: no wrapped
    // description line may.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && first > 6) {
            EXPECT_NE(line[first], '-') << line;
        }
    }
    const ProgramRun version = run_report({"--version"});
    EXPECT_EQ(version.out, "cordic-report " CORDIC_VERSION "\n");
}

// A file attribute held on a folder while the object lives, on file systems
// that have it (ext4, xfs, btrfs, tmpfs): immutable, a folder nothing can be
// created in, not even by root; append-only, one where nothing can be
// renamed or removed.
class FolderAttribute {
public:
    FolderAttribute(const std::string& path, int attribute) : path_(path), attribute_(attribute) { set(true); }
    ~FolderAttribute() { set(false); }
    bool held() const { return held_; }

private:
    void set(bool on)
    {
        const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | attribute_ : flags & ~attribute_;
            held_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
        }
        close(fd);
    }
    std::string path_;
    int attribute_;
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
        EXPECT_EQ(run.err, "cordic-report: error: cannot write " + path + ": No such file or directory\n") << option;
        EXPECT_EQ(run.out, "") << option << ": the report is not computed and printed first";
    }

    const std::string locked = scratch.path("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    FolderAttribute immutable(locked, FS_IMMUTABLE_FL);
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
        EXPECT_EQ(run.err, "cordic-report: error: cannot write " + path + ": " + reason + "\n") << option;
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
        EXPECT_EQ(run.err, "cordic-report: error: cannot write " + c.failed + ": No space left on device\n")
            << c.arguments[0];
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
        EXPECT_EQ(run.err, "cordic-report: error: cannot write standard output: Broken pipe\n") << arguments[0];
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
        EXPECT_EQ(failed.err, "cordic-report: error: cannot write " + path + ": File too large\n") << name;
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

// Every signal that ends the program and can be caught, sent while the run
// is held writing its golden vectors to standard output (the CSV written to
// its temporary, the plot's temporary open): both temporaries are removed,
// the old file is kept, and the run dies of the signal.  Only SIGKILL leaves
// them (".angles.csv.XXXXXX", as the man page says).
TEST(ReportOutput, EveryFatalSignalWhileWritingLeavesNoTemporary)
{
    const int signals[] = {SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,  SIGPWR,   SIGSTKFLT, SIGIO,
                           SIGABRT, SIGSEGV,   SIGBUS,  SIGTRAP, SIGRTMIN, SIGRTMAX};
    for (const int sig : signals) {
        SCOPED_TRACE(sig == SIGRTMIN ? "RTMIN" : sig == SIGRTMAX ? "RTMAX" : sigabbrev_np(sig));
        const ScratchFolder scratch;
        const std::string path = scratch.path("angles.csv");
        write_file(path, "the results of last week\n");
        RunSetup setup;
        setup.signal_when_blocked = sig;
        // The sanitizer's own handlers of SIGSEGV and SIGBUS off, so that
        // the report's are the ones tested.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setup.environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                    ":handle_segv=0:handle_sigbus=0:handle_abort=0");
        const ProgramRun run =
            run_report({"--vectors=-", "--csv=" + path, "--plot=" + scratch.path("error.png"), "--no-timing"}, setup);
        EXPECT_EQ(run.status, 128 + sig) << run.err;
        EXPECT_EQ(read_file(path), "the results of last week\n");
        EXPECT_EQ(scratch.names(), std::vector<std::string>{"angles.csv"}) << "a temporary left behind";
    }
}

// The output's folder moved (renamed) while the run writes: the file is
// renamed into place in the folder where it now is, and no temporary is
// left there; a signal then removes the temporary from it as well.  Names
// as long as a folder takes (255 bytes, and 248, whose temporary's name
// would be longer than that) are written as the shell's > writes them.
TEST(ReportOutput, TheTemporaryFollowsItsFolderAndFitsWhereTheNameFits)
{
    for (const int sig : {0, SIGTERM}) {
        SCOPED_TRACE(sig ? "then SIGTERM" : "then the end of the run");
        const ScratchFolder scratch;
        const std::string before = scratch.path("out");
        const std::string after = scratch.path("moved");
        ASSERT_EQ(mkdir(before.c_str(), 0755), 0);
        RunSetup setup;
        setup.signal_when_blocked = sig;
        setup.when_blocked = [&] { ASSERT_EQ(rename(before.c_str(), after.c_str()), 0); };
        const ProgramRun run = run_report({"--vectors=-", "--csv=" + before + "/a.csv", "--no-timing"}, setup);
        EXPECT_EQ(run.status, sig ? 128 + sig : 0) << run.err;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(after)) left.push_back(entry.path().filename());
        EXPECT_EQ(left, sig ? std::vector<std::string>{} : std::vector<std::string>{"a.csv"});
    }
    const ScratchFolder scratch;
    for (const size_t length : {248, 255}) {
        const std::string name = std::string(length - 4, 'n') + ".csv";
        const ProgramRun run = run_report({"--csv=" + scratch.path(name), "--no-timing"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_file(scratch.path(name)).rfind("angle_units,", 0), 0u) << length;
    }
    EXPECT_EQ(scratch.names().size(), 2u) << "a temporary left behind";
}

// More temporaries than any other run holds at once: the nine memory files
// of the vectors and the plot, all removed by a signal while the per-angle
// CSV on standard output waits for its reader.
TEST(ReportOutput, ASignalRemovesEveryTemporaryOfTheLargestRun)
{
    const ScratchFolder scratch;
    RunSetup setup;
    setup.signal_when_blocked = SIGTERM;
    const ProgramRun run = run_report({"--vectors=" + scratch.path("golden"), "--vectors-format=readmemh", "--csv=-",
                                       "--plot=" + scratch.path("error.png"), "--no-timing"},
                                      setup);
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    EXPECT_EQ(scratch.names(), std::vector<std::string>{}) << "a temporary left behind";
}

// Descriptors 0, 1 or 2 closed by the caller are opened on /dev/null before
// any file, so no file takes their number: each file holds exactly what a
// run with every descriptor open writes there.  A closed standard output
// still fails when written; a closed standard error swallows the message.
TEST(ReportOutput, ClosedStandardDescriptorsTakeNoOutput)
{
    struct Case {
        std::vector<std::string> options;  // "@" stands for the scratch folder
        std::string file;                  // the output file compared
        bool close_stdout;                 // else standard error is closed
        bool stdout_full;                  // standard output is /dev/full, so that a message is printed mid-run
        std::string err;
    };
    const std::string bad_stdout = "cordic-report: error: cannot write standard output: Bad file descriptor\n";
    const Case cases[] = {
        {{"--csv=@/angles.csv"}, "angles.csv", true, false, bad_stdout},
        {{"--json", "--csv=@/angles.csv"}, "angles.csv", true, false, bad_stdout},
        {{"--plot=@/error.png"}, "error.png", true, false, bad_stdout},
        {{"--vectors=@/vectors.csv"}, "vectors.csv", true, false, bad_stdout},
        {{"--csv=@/angles.csv"}, "angles.csv", false, true, ""},
        {{"--json", "--plot=@/error.svg"}, "error.svg", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + (c.close_stdout ? " >&-" : " 2>&-"));
        const ScratchFolder open_run, closed_run;
        auto in = [](const ScratchFolder& folder, std::vector<std::string> options) {
            for (std::string& o : options)
                if (const size_t at = o.find('@'); at != std::string::npos) o.replace(at, 1, folder.folder());
            options.push_back("--no-timing");
            return options;
        };
        RunSetup normal;
        if (c.stdout_full) normal.stdout_path = "/dev/null";
        const ProgramRun expected = run_report(in(open_run, c.options), normal);
        ASSERT_EQ(expected.status, 0) << expected.err;

        RunSetup closed;
        closed.close_stdout = c.close_stdout;
        closed.close_stderr = !c.close_stdout;
        if (c.stdout_full) closed.stdout_path = "/dev/full";
        const ProgramRun run = run_report(in(closed_run, c.options), closed);
        EXPECT_EQ(run.status, 3) << "an output could not be written";
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(read_file(closed_run.path(c.file)) == read_file(open_run.path(c.file)))
            << "the file differs from an ordinary run's";
        EXPECT_EQ(closed_run.names(), std::vector<std::string>{c.file});
    }
}

// Two outputs that are one file, however spelled (through a link, "..",
// /dev/stdout or /proc/self/fd/1 for standard output), are refused before
// any work: one of them would be lost.  Sharing a character device is not.
TEST(ReportOutput, OutputsThatAreOneFileAreRefusedBeforeAnyWork)
{
    const ScratchFolder scratch;
    const std::string x = scratch.path("x.csv");
    const std::string res = scratch.path("res.txt");
    const std::string real = scratch.path("real.csv");
    const std::string link = scratch.path("link.csv");
    const std::string dangling = scratch.path("dangling.csv");
    const std::string sub = scratch.path("sub");
    write_file(res, "");
    write_file(real, "the results of last week\n");
    ASSERT_EQ(symlink("real.csv", link.c_str()), 0);
    ASSERT_EQ(symlink("new.csv", dangling.c_str()), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string log = scratch.path("log.csv");
    write_file(log, "");
    const std::vector<std::string> before = scratch.names();
    struct Case {
        std::vector<std::string> arguments;
        std::string stdout_path;  // else a pipe
        std::string message;
        std::string stderr_path = "";  // else a pipe
    };
    const Case cases[] = {
        {{"--csv=" + log}, "", "--csv=" + log + " and standard error are the same file", log},
        {{"--csv=/dev/stderr"}, "", "--csv=/dev/stderr and standard error are the same file", log},
        {{"--csv=/dev/stderr"}, "", "--csv=/dev/stderr and standard error are the same file"},
        {{"--csv=/dev/stdout"}, res, "--csv=/dev/stdout and standard output are the same file"},
        {{"--csv=/proc/self/fd/1"}, "", "--csv=/proc/self/fd/1 and standard output are the same file"},
        {{"--json", "--vectors=/dev/stdout"}, "", "--vectors=/dev/stdout and standard output are the same file"},
        {{"--csv=-", "--vectors=/dev/stdout"}, "", "--vectors=/dev/stdout and standard output are the same file"},
        {{"--csv=" + res}, res, "--csv=" + res + " and standard output are the same file"},
        {{"--csv=" + x, "--vectors=" + x}, "", "--vectors=" + x + " and --csv=" + x + " are the same file"},
        {{"--csv=" + scratch.path("x.svg"), "--plot=" + scratch.path("x.svg")},
         "",
         "--plot=" + scratch.path("x.svg") + " and --csv=" + scratch.path("x.svg") + " are the same file"},
        {{"--csv=" + sub + "/../x.csv", "--vectors=" + x},
         "",
         "--vectors=" + x + " and --csv=" + sub + "/../x.csv are the same file"},
        {{"--csv=" + real, "--vectors=" + link}, "", "--vectors=" + link + " and --csv=" + real + " are the same file"},
        {{"--csv=" + dangling, "--vectors=" + scratch.path("new.csv")},
         "",
         "--vectors=" + scratch.path("new.csv") + " and --csv=" + dangling + " are the same file"},
        {{"--csv=" + scratch.path("g.result.hex"), "--vectors=" + scratch.path("g"), "--vectors-format=readmemh"},
         "",
         "--vectors=" + scratch.path("g.result.hex") + " and --csv=" + scratch.path("g.result.hex") +
             " are the same file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunSetup setup;
        setup.stdout_path = c.stdout_path;
        setup.stderr_path = c.stderr_path;
        write_file(log, "");
        const ProgramRun run = run_report(c.arguments, setup);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(c.stderr_path.empty() ? run.err : read_file(log),
                  "cordic-report: error: " + c.message + "\nTry 'cordic-report --help' for more information.\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(scratch.names(), before);
        EXPECT_EQ(read_file(res), "");
        EXPECT_EQ(read_file(real), "the results of last week\n");
    }
    // Standard output and standard error one pipe, as 2>&1 makes them.
    RunSetup joined;
    joined.stderr_path = "/proc/self/fd/1";
    const ProgramRun together = run_report({"--no-timing"}, joined);
    EXPECT_EQ(together.status, 0) << together.out;
    const ProgramRun shared = run_report({"--csv=/dev/null", "--vectors=/dev/null", "--no-timing"});
    EXPECT_EQ(shared.status, 0) << shared.err;
    // A CSV named as the memory files' prefix is none of them.
    const std::string prefix = scratch.path("g");
    const ProgramRun beside =
        run_report({"--csv=" + prefix, "--vectors=" + prefix, "--vectors-format=readmemh", "--no-timing"});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(read_file(prefix).rfind("angle_units,", 0), 0u);
}

// A link is followed, never replaced: a dangling link's target is created
// (the temporary beside the target, renamed onto it), and a loop of links is
// refused with the reason before any work, as the shell's > refuses it.
TEST(ReportOutput, ALinkIsFollowedNeverReplaced)
{
    const ScratchFolder scratch;
    const std::string sub = scratch.path("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    struct Case {
        std::string link;
        std::string target;  // relative to the link's folder
        std::string created;
    };
    const Case cases[] = {
        {scratch.path("angles.csv"), "results.csv", scratch.path("results.csv")},
        {scratch.path("in-sub.csv"), "sub/angles.csv", sub + "/angles.csv"},
        {sub + "/up.csv", "../up-target.csv", scratch.path("up-target.csv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_EQ(symlink(c.target.c_str(), c.link.c_str()), 0);
        const ProgramRun run = run_report({"--csv=" + c.link, "--no-timing"});
        EXPECT_EQ(run.status, 0) << run.err;
        struct stat info;
        ASSERT_EQ(lstat(c.link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";
        EXPECT_EQ(read_file(c.created).rfind("angle_units,degrees,sine_units,cosine_units,", 0), 0u)
            << "the target was not created";
    }
    EXPECT_EQ(scratch.names(),
              (std::vector<std::string>{"angles.csv", "in-sub.csv", "results.csv", "sub", "up-target.csv"}));

    const std::string loop = scratch.path("loop.csv");
    const std::string other = scratch.path("other.csv");
    ASSERT_EQ(symlink("other.csv", loop.c_str()), 0);
    ASSERT_EQ(symlink("loop.csv", other.c_str()), 0);
    ASSERT_EQ(symlink("loop.png", scratch.path("loop.png").c_str()), 0);  // a link to itself
    for (const std::string& option : {"--csv=" + loop, "--plot=" + scratch.path("loop.png")}) {
        const ProgramRun run = run_report({option, "--no-timing"});
        const std::string path = option.substr(option.find('=') + 1);
        EXPECT_EQ(run.status, 3) << option;
        EXPECT_EQ(run.err, "cordic-report: error: cannot write " + path + ": Too many levels of symbolic links\n");
        EXPECT_EQ(run.out, "") << option << ": refused before any work";
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";
    }
}

// In an append-only folder nothing can be renamed or removed, so a finished
// file could never be put in place and its temporary would stay: such a
// folder is refused before any work, and nothing is left in it.
TEST(ReportOutput, AnAppendOnlyFolderIsRefusedBeforeAnyWork)
{
    const ScratchFolder scratch;
    const std::string folder = scratch.path("log");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    FolderAttribute append_only(folder, FS_APPEND_FL);
    if (!append_only.held())
        GTEST_SKIP() << "the append-only attribute cannot be set here (needs root and ext4, xfs, btrfs or tmpfs)";
    for (const std::string& option : {"--csv=" + folder + "/angles.csv", "--plot=" + folder + "/error.svg"}) {
        const ProgramRun run = run_report({option, "--no-timing"});
        const std::string path = option.substr(option.find('=') + 1);
        EXPECT_EQ(run.status, 3) << option;
        EXPECT_EQ(run.err, "cordic-report: error: cannot write " + path +
                               ": Operation not permitted (its folder is append-only: a finished file cannot be "
                               "renamed into place there)\n");
        EXPECT_EQ(run.out, "") << option;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

}  // namespace

#ifndef CORDIC_SANITIZED
// Memory that runs out ends the run with one line and status 4, never an
// abort, with no temporary left beside the outputs.  The address-space
// limits are from a run with every output: below 19 MB the program does not
// load, from 31 MB it completes; in between an allocation of the import,
// the report or a writer fails, wherever that falls.  (The sanitizers need
// terabytes of address space of their own, so these run in the plain builds.)
TEST(ReportOutput, MemoryThatRunsOutGivesItsReasonAndStatusFour)
{
    const ScratchFolder scratch;
    std::string dump = "angle,sine,cosine\n";
    for (int a = 0; a < 65536; ++a) dump += std::to_string(a) + ",0,0\n";
    write_file(scratch.path("port.csv"), dump);
    for (const rlim_t megabytes : {20, 24, 28}) {
        SCOPED_TRACE(megabytes);
        RunSetup limited;
        limited.address_space_limit = megabytes << 20;
        const ProgramRun run = run_report({"--no-timing", "--import=" + scratch.path("port.csv"),
                                           "--csv=" + scratch.path("out.csv"), "--plot=" + scratch.path("out.png")},
                                          limited);
        EXPECT_EQ(run.status, 4) << run.err;
        EXPECT_EQ(run.err, "cordic-report: error: out of memory (the address space or the memory is exhausted)\n");
        EXPECT_EQ(scratch.names(), std::vector<std::string>{"port.csv"});
    }
}

// Wherever in the run the memory runs out, the run ends with its reason
// (status 4) or completes: FFTW, which ends the process when an allocation
// of its own fails, plans before the report's large allocations.
TEST(ReportOutput, MemoryThatRunsOutAnywhereInTheRunGivesItsReason)
{
    const ProgramRun unlimited = run_report({"--no-timing"});
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    for (rlim_t kilobytes = 20 << 10; kilobytes <= 32 << 10; kilobytes += 512) {
        SCOPED_TRACE(kilobytes);
        RunSetup limited;
        limited.address_space_limit = kilobytes << 10;
        const ProgramRun run = run_report({"--no-timing"}, limited);
        if (run.status == 0) {
            EXPECT_TRUE(run.out == unlimited.out);
            continue;
        }
        EXPECT_EQ(run.status, 4) << run.err;
        EXPECT_EQ(run.err, "cordic-report: error: out of memory (the address space or the memory is exhausted)\n");
    }
}

// With room for the run but not for a thread on every core (each thread's
// stack and heap take address space of their own), the passes that would
// run on the cores run on the threads that could start: the same table,
// never an abort.
TEST(ReportOutput, ThreadsThatCannotStartLeaveTheirWorkToTheOthers)
{
    const ProgramRun unlimited = run_report({"--no-timing"});
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    for (const rlim_t megabytes : {48, 64}) {
        SCOPED_TRACE(megabytes);
        RunSetup limited;
        limited.address_space_limit = megabytes << 20;
        const ProgramRun run = run_report({"--no-timing"}, limited);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out == unlimited.out);
    }
}
#endif
