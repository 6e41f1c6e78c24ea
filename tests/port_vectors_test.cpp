// The golden vectors as a port's test bench reads them: the CSV's rows
// recomputed from the conventions its own opening lines state, the
// $readmemh memory files word for word against the CSV, and the C header's
// stride and rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "cordic/cordic_format.h"
#include "port/results.h"
#include "tests/report_run.h"

namespace {

// The lines of `text` that open with `marker`, and the others.
struct Commented {
    std::vector<std::string> comments;
    std::vector<std::string> lines;
};
Commented separate(const std::string& text, const std::string& marker)
{
    Commented c;
    for (const std::string& line : split(text, '\n'))
        (line.rfind(marker, 0) == 0 ? c.comments : c.lines).push_back(line);
    return c;
}

// "x" and "3" give "x3" (a column name), built without operator+, which
// GCC 12 warns about falsely here (-Wrestrict).
std::string named(const char* prefix, const std::string& suffix)
{
    std::string name(prefix);
    name.append(suffix);
    return name;
}

bool mentions(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// arctan(2^-i) in angle units (65,536 to the turn), rounded: what the
// conventions say the table holds, computed here from the definition.
int arc_tan_units(int i)
{
    return static_cast<int>(std::lround(std::atan(std::ldexp(1.0, -i)) * 32768 / 3.14159265358979323846));
}

// Every row of the CSV follows from the conventions its opening comment
// lines state: the quadrant 0 to 3, the fold, the start, the direction of
// each step from the sign of z, the steps, the unfold; and its results are
// the engine's.
TEST(PortVectors, TheCsvFollowsFromTheConventionsItStates)
{
    const ProgramRun run = run_report({"--vectors=-", "--no-timing"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Commented csv = separate(run.out, "#");
    ASSERT_FALSE(csv.comments.empty());
    EXPECT_EQ(run.out.rfind("#", 0), 0u) << "the conventions come first";
    for (const char* stated : {"quadrant = angle >> 14, counted 0 to 3", "z = -r; z holds the NEGATED angle",
                               "d = 1 when z < 0", "unfold: cosine = -x in quadrants 1 and 2"})
        EXPECT_TRUE(mentions(csv.comments, stated)) << stated;

    ASSERT_EQ(csv.lines.size(), angle_count + 1);
    const std::vector<std::string> header = split(csv.lines[0], ',');
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
    ASSERT_EQ(header.size(), 6u + 4 * cordic_steps + 2);
    cordic_init();
    for (uint32_t a = 0; a < angle_count; ++a) {
        const std::vector<std::string> row = split(csv.lines[a + 1], ',');
        ASSERT_EQ(row.size(), header.size()) << csv.lines[a + 1];
        auto at = [&](const std::string& name) { return std::stoi(row.at(column.at(name))); };
        ASSERT_EQ(at("angle"), static_cast<int>(a));
        const int quadrant = static_cast<int>(a >> 14);
        const int low = static_cast<int>(a % 16384);
        const int r = quadrant % 2 ? 16384 - low : low;
        ASSERT_EQ(at("quadrant"), quadrant) << a;
        ASSERT_EQ(at("reduced"), r) << a;
        int x = 9949, y = 0, z = -r;
        ASSERT_EQ(at("x_start"), x) << a;
        ASSERT_EQ(at("y_start"), y) << a;
        ASSERT_EQ(at("z_start"), z) << a;
        for (int i = 0; i < cordic_steps; ++i) {
            const std::string n = std::to_string(i);  // the step's columns: d<n>, x<n>, y<n>, z<n>
            const bool counter_clockwise = z < 0;
            const int xs = x >> i, ys = y >> i;
            x = counter_clockwise ? x - ys : x + ys;
            y = counter_clockwise ? y + xs : y - xs;
            z = counter_clockwise ? z + arc_tan_units(i) : z - arc_tan_units(i);
            ASSERT_EQ(at(named("d", n)), counter_clockwise ? 1 : 0) << a << " step " << i;
            ASSERT_EQ(at(named("x", n)), x) << a << " step " << i;
            ASSERT_EQ(at(named("y", n)), y) << a << " step " << i;
            ASSERT_EQ(at(named("z", n)), z) << a << " step " << i;
        }
        int16_t s, c;
        cordic_sin_cos(static_cast<uint16_t>(a), s, c);
        ASSERT_EQ(at("sine"), quadrant >= 2 ? -y : y) << a;
        ASSERT_EQ(at("cosine"), quadrant == 1 || quadrant == 2 ? -x : x) << a;
        ASSERT_EQ(at("sine"), s) << a;
        ASSERT_EQ(at("cosine"), c) << a;
    }

    const std::string help = run_report({"--help"}).out;
    const std::string stated =
        "about " + std::to_string(std::lround(static_cast<double>(run.out.size()) / 1e6)) + " MB";
    EXPECT_NE(help.find(stated), std::string::npos) << "the vectors are " << run.out.size() << " bytes";
}

// The memory files: `//` comment lines first (the conventions), then one
// fixed-width lower-case word a line, two's complement, equal to the CSV's
// values in the order the layout states.
TEST(PortVectors, MemoryFilesHoldTheCsvWordForWord)
{
    const ScratchFolder scratch;
    ASSERT_EQ(run_report({"--vectors=" + scratch.path("v.csv"), "--no-timing"}).status, 0);
    const ProgramRun run =
        run_report({"--vectors=" + scratch.path("golden"), "--vectors-format=readmemh", "--no-timing"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const Commented csv = separate(read_file(scratch.path("v.csv")), "#");
    const std::vector<std::string> header = split(csv.lines[0], ',');
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 1; i < csv.lines.size(); ++i) rows.push_back(split(csv.lines[i], ','));
    ASSERT_EQ(rows.size(), angle_count);
    auto value = [&](uint32_t a, const std::string& name) { return std::stol(rows[a].at(column.at(name))); };

    struct Layout {
        const char* suffix;
        size_t digits;
        uint32_t words_per_angle;
        // The word expected at index k of angle a, from the CSV.
        std::function<unsigned long(uint32_t a, uint32_t k)> expected;
    };
    auto word16 = [](long v) { return static_cast<unsigned long>(static_cast<uint16_t>(v)); };
    auto step_register = [&](const char* r) {
        return [&, r](uint32_t a, uint32_t k) {
            return word16(value(a, named(r, k == 0 ? "_start" : std::to_string(k - 1))));
        };
    };
    const Layout layouts[] = {
        {".sin.hex", 4, 1, [&](uint32_t a, uint32_t) { return word16(value(a, "sine")); }},
        {".cos.hex", 4, 1, [&](uint32_t a, uint32_t) { return word16(value(a, "cosine")); }},
        {".result.hex", 8, 1,
         [&](uint32_t a, uint32_t) { return word16(value(a, "sine")) << 16 | word16(value(a, "cosine")); }},
        {".quadrant.hex", 1, 1, [&](uint32_t a, uint32_t) { return word16(value(a, "quadrant")); }},
        {".reduced.hex", 4, 1, [&](uint32_t a, uint32_t) { return word16(value(a, "reduced")); }},
        {".x.hex", 4, 15, step_register("x")},
        {".y.hex", 4, 15, step_register("y")},
        {".z.hex", 4, 15, step_register("z")},
        {".d.hex", 4, 1,
         [&](uint32_t a, uint32_t) {
             unsigned long bits = 0;
             for (int i = 0; i < cordic_steps; ++i)
                 bits |= static_cast<unsigned long>(value(a, named("d", std::to_string(i)))) << i;
             return bits;
         }},
    };
    for (const Layout& l : layouts) {
        const Commented file = separate(read_file(scratch.path(std::string("golden") + l.suffix)), "//");
        EXPECT_TRUE(mentions(file.comments, "quadrant = angle >> 14, counted 0 to 3")) << l.suffix;
        EXPECT_TRUE(mentions(file.comments, "This file:")) << l.suffix;
        ASSERT_EQ(file.lines.size(), angle_count * l.words_per_angle) << l.suffix;
        for (uint32_t a = 0; a < angle_count; ++a) {
            for (uint32_t k = 0; k < l.words_per_angle; ++k) {
                const std::string& w = file.lines[a * l.words_per_angle + k];
                ASSERT_EQ(w.size(), l.digits) << l.suffix << " angle " << a << ": " << w;
                ASSERT_EQ(w.find_first_not_of("0123456789abcdef"), std::string::npos) << l.suffix << ": " << w;
                ASSERT_EQ(std::stoul(w, nullptr, 16), l.expected(a, k)) << l.suffix << " angle " << a << " word " << k;
            }
        }
    }
    const ProgramRun to_stdout = run_report({"--vectors=-", "--vectors-format=readmemh"});
    EXPECT_EQ(to_stdout.status, 2);
    EXPECT_NE(to_stdout.err.find("--vectors needs a prefix"), std::string::npos) << to_stdout.err;
}

// The C header: every Nth angle from 0, the count and stride stated, the
// engine's results; a stride outside 1 to 65536 is refused.  (The header
// compiled as C99 and run against the engine is cordic_golden_selftest.)
TEST(PortVectors, CHeaderHoldsEveryNthAngle)
{
    cordic_init();
    const ProgramRun run = run_report({"--vectors=-", "--vectors-format=c-header", "--stride=1000", "--no-timing"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("#define CORDIC_GOLDEN_STRIDE 1000u\n"), std::string::npos);
    EXPECT_NE(run.out.find("#define CORDIC_GOLDEN_COUNT 66u\n"), std::string::npos);
    EXPECT_NE(run.out.find("quadrant = angle >> 14, counted 0 to 3"), std::string::npos);
    uint32_t rows = 0;
    for (const std::string& line : split(run.out, '\n')) {
        unsigned angle = 0;
        int s = 0, c = 0;
        if (std::sscanf(line.c_str(), "    {%u, %d, %d},", &angle, &s, &c) != 3) continue;
        EXPECT_EQ(angle, rows * 1000);
        int16_t es, ec;
        cordic_sin_cos(static_cast<uint16_t>(angle), es, ec);
        EXPECT_EQ(s, es) << angle;
        EXPECT_EQ(c, ec) << angle;
        ++rows;
    }
    EXPECT_EQ(rows, 66u);
    for (const char* wrong : {"--stride=0", "--stride=65537", "--stride=x", "--stride="}) {
        const ProgramRun refused = run_report({"--vectors=-", "--vectors-format=c-header", wrong});
        EXPECT_EQ(refused.status, 2) << wrong;
        EXPECT_NE(refused.err.find("--stride needs a whole number from 1 to 65536"), std::string::npos) << wrong;
    }
}

// Another member's C header: its own conventions and name, fields of 16
// bits while W and P fit them and of 32 beyond, every Nth of its angles with
// the member's results; a stride beyond its turn is refused.
TEST(PortVectors, AMembersCHeaderHoldsItsOwnResults)
{
    struct Case {
        int w, p, n;
        uint32_t stride, rows;
        const char* field;
    };
    for (const Case& c : {Case{12, 12, 10, 100, 41, "int16_t"}, Case{18, 18, 16, 4099, 64, "int32_t"}}) {
        CordicFormat f;
        ASSERT_EQ(cordic_format_derive(c.w, c.p, c.n, &f), CORDIC_FORMAT_OK);
        const std::string name = std::to_string(c.w) + "/" + std::to_string(c.p) + "/" + std::to_string(c.n);
        SCOPED_TRACE(name);
        const ProgramRun run = run_report({"--format=" + name, "--vectors=-", "--vectors-format=c-header",
                                           "--stride=" + std::to_string(c.stride), "--no-timing"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("#define CORDIC_GOLDEN_FORMAT \"" + name + "\"\n"), std::string::npos);
        EXPECT_NE(run.out.find("#define CORDIC_GOLDEN_COUNT " + std::to_string(c.rows) + "u\n"), std::string::npos);
        EXPECT_NE(run.out.find("    " + std::string(c.field) + " sine;    /* units of 1/" + std::to_string(f.one)),
                  std::string::npos);
        EXPECT_NE(run.out.find("quadrant: angle >> " + std::to_string(c.p - 2)), std::string::npos);
        uint32_t rows = 0;
        for (const std::string& line : split(run.out, '\n')) {
            unsigned long angle = 0;
            long s = 0, co = 0;
            if (std::sscanf(line.c_str(), "    {%lu, %ld, %ld},", &angle, &s, &co) != 3) continue;
            EXPECT_EQ(angle, uint64_t{rows} * c.stride);
            int32_t es, ec;
            cordic_format_sin_cos(&f, static_cast<uint32_t>(angle), &es, &ec);
            EXPECT_EQ(s, es) << angle;
            EXPECT_EQ(co, ec) << angle;
            ++rows;
        }
        EXPECT_EQ(rows, c.rows);
        const std::string beyond = std::to_string(f.turn + 1);
        const ProgramRun refused =
            run_report({"--format=" + name, "--vectors=-", "--vectors-format=c-header", "--stride=" + beyond});
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("--stride needs a whole number from 1 to " + std::to_string(f.turn) + ", not '" +
                                   beyond + "'"),
                  std::string::npos)
            << refused.err;
    }
}

}  // namespace
