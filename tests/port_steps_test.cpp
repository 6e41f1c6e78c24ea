// --import-steps: a port's per-step values in the vectors' layout (CSV or
// memory files), with one fault injected, are reported at the right angle,
// step and register with the values expected and found; the engine's own
// vectors pass.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cordic/cordic.h"
#include "port/steps.h"
#include "port/trace.h"
#include "tests/report_run.h"

namespace {

// The offset of line `n` (from 0) after the comment lines opening `text`
// with `marker`.
size_t line_after_comments(const std::string& text, const char* marker, size_t n)
{
    size_t at = 0;
    while (text.compare(at, std::strlen(marker), marker) == 0) at = text.find('\n', at) + 1;
    for (size_t i = 0; i < n; ++i) at = text.find('\n', at) + 1;
    return at;
}

// The text with line `n` after the comments replaced by `line`.
std::string with_line(const std::string& text, const char* marker, size_t n, const std::string& line)
{
    const size_t at = line_after_comments(text, marker, n);
    return text.substr(0, at) + line + text.substr(text.find('\n', at));
}

std::string hex4(int value)
{
    char word[8];
    std::snprintf(word, sizeof word, "%04x", static_cast<unsigned>(static_cast<uint16_t>(value)));
    return word;
}

std::string degrees(uint16_t angle)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", angle * 360.0 / 65536);
    return text;
}

TEST(ImportSteps, AnInjectedFaultIsFoundAtItsAngleStepAndRegister)
{
    const ScratchFolder scratch;
    const std::string csv_path = scratch.path("golden.csv");
    const std::string prefix = scratch.path("golden");
    ASSERT_EQ(run_report({"--vectors=" + csv_path, "--no-timing"}).status, 0);
    ASSERT_EQ(run_report({"--vectors=" + prefix, "--vectors-format=readmemh", "--no-timing"}).status, 0);
    const std::string csv = read_file(csv_path);
    cordic_init();

    struct Case {
        const char* why;
        std::function<std::string()> write;  // writes the port's files, gives the --import-steps argument
        std::string found_at;                // "" for a port that agrees
    };
    // The CSV with one register of one row changed: the row of `angle`,
    // the column `column` (counted from 0: angle, quadrant, reduced, x_start,
    // y_start, z_start, then d, x, y, z of step i at 6 + 4i to 9 + 4i) set
    // to `value`.
    auto csv_with = [&](uint16_t angle, size_t column, int value) {
        const size_t at = line_after_comments(csv, "#", 1 + angle);
        const std::string row = csv.substr(at, csv.find('\n', at) - at);
        size_t start = 0;
        for (size_t c = 0; c < column; ++c) start = row.find(',', start) + 1;
        const size_t stop = std::min(row.find(',', start), row.size());
        return with_line(csv, "#", 1 + angle, row.substr(0, start) + std::to_string(value) + row.substr(stop));
    };
    // The memory files with word `n` of one of them replaced.
    auto memory_with = [&](const std::string& suffix, size_t n, const std::string& word) {
        const std::string port = scratch.path("port");
        for (const char* s : {".quadrant.hex", ".reduced.hex", ".x.hex", ".y.hex", ".z.hex", ".d.hex", ".sin.hex",
                              ".cos.hex", ".result.hex"}) {
            const std::string text = read_file(prefix + s);
            write_file(port + s, s == suffix ? with_line(text, "//", n, word) : text);
        }
        return port;
    };
    const Trace t12345 = trace_rotation(12345);
    const Trace t777 = trace_rotation(777);
    const Trace t40000 = trace_rotation(40000);
    const Trace t100 = trace_rotation(100);
    const Trace t101 = trace_rotation(101);
    // The inputs a step's message names: the registers before it.
    auto inputs = [](const Trace& t, size_t step) {
        const int x = step ? t.steps[step - 1].x : t.x0, y = step ? t.steps[step - 1].y : t.y0,
                  z = step ? t.steps[step - 1].z : t.z0;
        return "; its inputs x = " + std::to_string(x) + ", y = " + std::to_string(y) + ", z = " + std::to_string(z);
    };
    // The first angle whose z is 0 before a step past the first (a tie),
    // and that step.
    uint16_t tie_angle = 0;
    size_t tie_step = 0;
    for (uint32_t a = 1; a < 65536 && !tie_step; ++a) {
        const Trace t = trace_rotation(static_cast<uint16_t>(a));
        for (size_t i = 1; i < t.steps.size() && !tie_step; ++i) {
            if (t.steps[i - 1].z == 0) {
                tie_angle = static_cast<uint16_t>(a);
                tie_step = i;
            }
        }
    }
    ASSERT_NE(tie_step, 0u) << "some angle meets z = 0";
    const Trace tie = trace_rotation(tie_angle);
    auto d_word = [](const Trace& t, unsigned flipped) {
        unsigned bits = 0;
        for (size_t i = 0; i < t.steps.size(); ++i) bits |= (t.steps[i].counter_clockwise ? 1u : 0u) << i;
        return hex4(static_cast<int>(bits ^ flipped));
    };
    const Case cases[] = {
        {"the engine's own CSV", [&] { return csv_path; }, ""},
        {"the engine's own memory files", [&] { return prefix; }, ""},
        {"CSV: y after step 7 one unit out",
         [&] {
             write_file(scratch.path("port.csv"), csv_with(12345, 8 + 4 * 7, t12345.steps[7].y + 1));
             return scratch.path("port.csv");
         },
         "angle 12345 (" + degrees(12345) + " deg), step 7, register y: expected " + std::to_string(t12345.steps[7].y) +
             ", found " + std::to_string(t12345.steps[7].y + 1) + inputs(t12345, 7)},
        {"CSV: two faults, the lower angle named",
         [&] {
             std::string port = csv_with(101, 9 + 4 * 2, t101.steps[2].z - 1);
             write_file(scratch.path("port.csv"), port);
             const std::string text = read_file(scratch.path("port.csv"));
             const size_t at = line_after_comments(text, "#", 1 + 100);
             std::string row = text.substr(at, text.find('\n', at) - at);
             // The start row's x (the gain) one unit out at angle 100.
             row.replace(row.find(",9949,"), 6, ",9948,");
             write_file(scratch.path("port.csv"), with_line(text, "#", 1 + 100, row));
             return scratch.path("port.csv");
         },
         "angle 100 (" + degrees(100) + " deg), the start, register x: expected " + std::to_string(t100.x0) +
             ", found 9948"},
        {"memory files: z after step 3",
         [&] { return memory_with(".z.hex", 777 * 15 + 1 + 3, hex4(t777.steps[3].z ^ 1)); },
         "angle 777 (" + degrees(777) + " deg), step 3, register z: expected " + std::to_string(t777.steps[3].z) +
             ", found " + std::to_string(t777.steps[3].z ^ 1) + inputs(t777, 3)},
        {"memory files: step 0 turned the other way", [&] { return memory_with(".d.hex", 40000, d_word(t40000, 1)); },
         "angle 40000 (" + degrees(40000) + " deg), step 0, register d: expected " +
             std::to_string(t40000.steps[0].counter_clockwise) + ", found " +
             std::to_string(!t40000.steps[0].counter_clockwise) + inputs(t40000, 0)},
        {"memory files: a tie turned the other way",
         [&] { return memory_with(".d.hex", tie_angle, d_word(tie, 1u << tie_step)); },
         "angle " + std::to_string(tie_angle) + " (" + degrees(tie_angle) + " deg), step " + std::to_string(tie_step) +
             ", register d: expected 0, found 1" + inputs(tie, tie_step) +
             " (a tie: z = 0, where the engine turns clockwise)"},
        {"memory files: the unfold's cosine", [&] { return memory_with(".cos.hex", 40000, hex4(-t40000.cosine)); },
         "angle 40000 (" + degrees(40000) + " deg), the unfold, register cosine: expected " +
             std::to_string(t40000.cosine) + ", found " + std::to_string(-t40000.cosine)},
    };
    for (const Case& c : cases) {
        const std::string argument = c.write();
        const ProgramRun run = run_report({"--import-steps=" + argument, "--no-timing"});
        if (c.found_at.empty()) {
            EXPECT_EQ(run.status, 0) << c.why << ": " << run.err;
            EXPECT_NE(run.out.find("Verdict on the imported routine: pass\n  per-step agreement with the engine: "
                                   "pass: 4128768 values of 65536 angles equal; limit: bit for bit\n"),
                      std::string::npos)
                << c.why;
        } else {
            EXPECT_EQ(run.status, 1) << c.why << ": " << run.err;
            EXPECT_EQ(run.err, "cordic-report: error: verdict: per-step agreement with the engine: FAIL: first at " +
                                   c.found_at + "; limit: bit for bit\n")
                << c.why;
        }
    }

    // The trace of the faulty angle shows the port's registers beside the
    // engine's and marks step 7, the first where one differs, alone.
    write_file(scratch.path("traced.csv"), csv_with(12345, 8 + 4 * 7, t12345.steps[7].y + 1));
    const ProgramRun traced =
        run_report({"--import-steps=" + scratch.path("traced.csv"), "--trace=12345", "--no-timing"});
    EXPECT_EQ(traced.status, 1) << traced.err;
    const std::string mark = "   <- the first that differs\n";
    const size_t marked = traced.out.find(mark);
    ASSERT_NE(marked, std::string::npos) << traced.out;
    EXPECT_EQ(traced.out.find(mark, marked + 1), std::string::npos) << "one mark only";
    const std::string step7 =
        traced.out.substr(traced.out.rfind('\n', marked) + 1, marked - traced.out.rfind('\n', marked) - 1);
    EXPECT_EQ(step7.substr(0, 7), "     7 ") << step7;
    EXPECT_NE(step7.find(" " + std::to_string(t12345.steps[7].y + 1) + " "), std::string::npos) << step7;
    EXPECT_NE(traced.out.find("port d  port x  port y  port z"), std::string::npos) << traced.out;

    write_file(scratch.path("bad.csv"), "angle,x_start\n5,0x10,\n6,-1\n");
    const ProgramRun bad = run_report({"--import-steps=" + scratch.path("bad.csv")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "cordic-report: error: " + scratch.path("bad.csv") +
                           ":3:3: x_start '-1' has a sign, in hexadecimal (two's complement values carry none)\n");
    const std::string cut = read_file(prefix + ".x.hex");
    write_file(scratch.path("cut.x.hex"), cut.substr(0, cut.size() - 5));
    const ProgramRun part_way = run_report({"--import-steps=" + scratch.path("cut")});
    EXPECT_EQ(part_way.status, 2);
    EXPECT_EQ(part_way.err, "cordic-report: error: " + scratch.path("cut.x.hex") +
                                ": 983039 words, which stop part-way through angle 65535 (15 words an angle)\n");
}

// The reader holds the lines it reads before a value tells the base and
// converts them once one does, and takes a row of plain numbers in one pass
// only where that reads what the careful way reads: each row is a small
// file, the base asked for, and the angle and quadrant it must give, or the
// start of the reason it must be refused with.
TEST(ImportSteps, ReadInTheBaseTheFileTurnsOutToHave)
{
    const ScratchFolder scratch;
    struct Case {
        const char* text;
        NumberBase base;
        int angle, quadrant;  // -1: refused
        const char* reason;
    };
    const Case cases[] = {
        {"angle,quadrant\n4000,1\n", NumberBase::decimal, 4000, 1, ""},
        {"angle,quadrant\n4000,1\n", NumberBase::automatic, 4000, 1, ""},
        {"angle,quadrant\n4000,1\n", NumberBase::hexadecimal, 16384, 1, ""},
        {"angle,quadrant\n4000,1\n4001,2\n400a,3\n", NumberBase::automatic, 16384, 1, ""},
        {"angle,quadrant\n4000,1\n4000,2\n", NumberBase::automatic, -1, -1,
         "3: angle 4000 is given twice (first on line 2)"},
        // A number's shape is checked on every line before any angle given
        // twice, as when the file was always read twice.
        {"angle,quadrant\n4000,1\n4000,2\n4001,x\n", NumberBase::automatic, -1, -1, "4:6: quadrant 'x'"},
        {"angle,quadrant\n4000,9\n", NumberBase::automatic, -1, -1, "2:6: quadrant '9'"},
        // Quotes, blanks and comments are the careful reading's.
        {"angle,quadrant\n\"4000\", 1 \n", NumberBase::automatic, 4000, 1, ""},
        {"angle,quadrant,note,x_start\n4000,1,#0,5\n", NumberBase::decimal, -1, -1,
         "2: the row has 3 fields, the header 4 or more"},
        {"angle,note,junk,quadrant\n4000,\"a,b\",1\n", NumberBase::decimal, -1, -1,
         "2: the row has 3 fields, the header 4 or more"},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.path("steps.csv");
        write_file(path, c.text);
        PortSteps steps;
        std::string problem;
        const bool read = steps_read(path, c.base, steps, problem, static_cast<uint32_t>(std::max(c.angle, 0)));
        if (c.angle < 0) {
            EXPECT_FALSE(read) << c.text;
            EXPECT_EQ(problem.rfind(path + ":" + c.reason, 0), 0u) << c.text << ": " << problem;
            continue;
        }
        ASSERT_TRUE(read) << c.text << ": " << problem;
        ASSERT_FALSE(steps.kept.empty()) << c.text << ": angle " << c.angle << " not read";
        EXPECT_EQ(steps.kept[0], static_cast<uint32_t>(c.quadrant)) << c.text;
    }
}

// Writes to the FIFO at `path` from a thread of its own: `write` once a
// reader opens it (until the write fails, for an endless writer), then, if
// the run is still going a minute after, opens it once more and closes it,
// so that a reader which opens the file a second time sees its end instead
// of waiting for ever.
class FifoWriter {
public:
    FifoWriter(std::string path, std::function<void(int fd)> write) : path_(std::move(path))
    {
        mkfifo(path_.c_str(), 0600);
        thread_ = std::thread([this, write] {
            const int fd = open(path_.c_str(), O_WRONLY);
            if (fd >= 0) {
                write(fd);
                close(fd);
            }
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_condition_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
                const int again = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (again >= 0) close(again);
            }
        });
    }
    ~FifoWriter()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_condition_.notify_one();
        // A writer still blocked on open (the run never read the FIFO) is
        // let go by opening it for reading.
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        thread_.join();
        if (fd >= 0) close(fd);
    }

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable done_condition_;
    bool done_ = false;
    std::thread thread_;
};

// Per-step values are read once, from whatever the path is: standard
// input, a FIFO (as <(...) gives) as well as a file; and a memory file that
// never ends is refused at the first word past the 65536 angles, holding no
// more than that in memory (the run is held to an address-space limit
// where the sanitizers do not need their own).
TEST(ImportSteps, ReadOnceFromAPipeAndStoppedWhereTheAnglesEnd)
{
    std::signal(SIGPIPE, SIG_IGN);  // the endless writer stops on EPIPE
    const ScratchFolder scratch;
    const std::string csv_path = scratch.path("golden.csv");
    ASSERT_EQ(run_report({"--vectors=" + csv_path, "--no-timing"}).status, 0);
    const std::string csv = read_file(csv_path);
    const std::string pass = "per-step agreement with the engine: pass: 4128768 values of 65536 angles equal";

    RunSetup from_stdin;
    from_stdin.stdin_path = csv_path;
    const ProgramRun piped = run_report({"--import-steps=-", "--no-timing"}, from_stdin);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_NE(piped.out.find(pass), std::string::npos);

    {
        const FifoWriter writer(scratch.path("fifo.csv"), [&](int fd) {
            for (size_t at = 0; at < csv.size();) {
                const ssize_t n = write(fd, csv.data() + at, csv.size() - at);
                if (n <= 0) return;
                at += static_cast<size_t>(n);
            }
        });
        const ProgramRun fifo = run_report({"--import-steps=" + scratch.path("fifo.csv"), "--no-timing"});
        EXPECT_EQ(fifo.status, 0) << fifo.err;
        EXPECT_NE(fifo.out.find(pass), std::string::npos);
    }
    {
        const FifoWriter writer(scratch.path("endless.x.hex"), [](int fd) {
            std::string lines;
            for (size_t i = 0; i < 4096; ++i) lines += "0000\n";
            while (write(fd, lines.data(), lines.size()) > 0) {
            }
        });
        RunSetup limited;
#ifndef CORDIC_SANITIZED
        limited.address_space_limit = rlim_t{1} << 30;
#endif
        const ProgramRun endless = run_report({"--import-steps=" + scratch.path("endless"), "--no-timing"}, limited);
        EXPECT_EQ(endless.status, 2) << endless.err;
        EXPECT_EQ(endless.err, "cordic-report: error: " + scratch.path("endless.x.hex") +
                                   ":983041: a word past the 983040 that the 65536 angles hold; expected the file to "
                                   "end\n");
    }
}

}  // namespace
