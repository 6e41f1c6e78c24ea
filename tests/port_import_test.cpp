// Importing a port's dump as real dumps are written: one table of dialects
// of the same results, each giving the canonical CSV's verdict; one table of
// malformed files, each named with its line and column and exit status 2;
// the line counter past 2^32.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "port/import.h"
#include "port/results.h"
#include "tests/report_run.h"

namespace {

// The engine's results on every angle with one fault, the sine at angle
// 40000 (quadrant 2, both values negative) one unit out: so that a dialect
// read wrongly anywhere gives another verdict than the canonical CSV's.
const Results& port_results()
{
    static const Results port = [] {
        cordic_init();
        Results r = empty_results();
        for (uint32_t a = 0; a < angle_count; ++a) {
            cordic_sin_cos(static_cast<uint16_t>(a), r.sine[a], r.cosine[a]);
            r.given[a] = true;
        }
        r.count = angle_count;
        r.sine[40000] = static_cast<int16_t>(r.sine[40000] + 1);
        return r;
    }();
    return port;
}

std::string format(const char* pattern, auto... values)
{
    char line[128];
    const int n = std::snprintf(line, sizeof line, pattern, values...);
    return std::string(line, static_cast<size_t>(n));
}

unsigned bits(int16_t v)
{
    return static_cast<uint16_t>(v);
}

// The text of the port's results, a line per angle from `row`, after
// `opening`.
std::string dump(const std::string& opening, const std::function<std::string(uint32_t, int16_t, int16_t)>& row)
{
    const Results& r = port_results();
    std::string text = opening;
    for (uint32_t a = 0; a < angle_count; ++a) text += row(a, r.sine[a], r.cosine[a]);
    return text;
}

struct Dialect {
    const char* name;
    std::function<std::string()> text;
    std::vector<std::string> options;  // beside --import
};

// Test names and messages name a dialect by its name.
void PrintTo(const Dialect& dialect, std::ostream* out)
{
    *out << dialect.name;
}

std::string canonical()
{
    return dump("angle,sine,cosine\n", [](uint32_t a, int16_t s, int16_t c) { return format("%u,%d,%d\n", a, s, c); });
}

const Dialect dialects[] = {
    {"canonical", canonical, {}},
    {"byte_order_mark_and_crlf",
     [] {
         return dump(
             "\xef\xbb\xbf"
             "angle,sine,cosine\r\n",
             [](uint32_t a, int16_t s, int16_t c) { return format("%u,%d,%d\r\n", a, s, c); });
     },
     {}},
    {"comment_and_blank_lines",
     [] {
         return dump("# board rev B, 100 MHz\n// exported by the logger\n\nangle,sine,cosine # units of 1/16384\n",
                     [](uint32_t a, int16_t s, int16_t c) {
                         return format(a % 1000 ? "%u,%d,%d\n" : "%u,%d,%d // checkpoint\n\n#\n", a, s, c);
                     });
     },
     {}},
    {"tabs",
     [] {
         return dump("angle\tsine\tcosine\n",
                     [](uint32_t a, int16_t s, int16_t c) { return format("%u\t%d\t%d\n", a, s, c); });
     },
     {}},
    {"semicolons_and_header_case",
     [] {
         return dump("Angle;Sin;Cos\n", [](uint32_t a, int16_t s, int16_t c) { return format("%u;%d;%d\n", a, s, c); });
     },
     {}},
    {"aligned_blanks",
     [] {
         return dump("  angle   sine cosine\n",
                     [](uint32_t a, int16_t s, int16_t c) { return format("%7u %6d %6d\n", a, s, c); });
     },
     {}},
    {"quoted_fields_and_other_columns",
     [] {
         return dump("\"board\",\"COSINE\",\"Angle\",\"note\",\"SINE\"\n", [](uint32_t a, int16_t s, int16_t c) {
             return format("\"b\",\"%d\", \"%u\" ,\"say \"\"hi\"\", twice\",\"%d\"\n", c, a, s);
         });
     },
     {}},
    {"unsigned_16_bit_decimal",
     [] {
         return dump("angle,sine,cosine\n",
                     [](uint32_t a, int16_t s, int16_t c) { return format("%u,%u,%u\n", a, bits(s), bits(c)); });
     },
     {}},
    {"hex_with_0x",
     [] {
         return dump("angle,sine,cosine\n", [](uint32_t a, int16_t s, int16_t c) {
             return format("0x%04x,0x%x,0X%04X\n", a, bits(s), bits(c));
         });
     },
     {}},
    {"hex_without_0x",
     [] {
         return dump("angle,sin,cos\n",
                     [](uint32_t a, int16_t s, int16_t c) { return format("%04x,%04x,%04x\n", a, bits(s), bits(c)); });
     },
     {}},
    {"rows_without_header",
     [] { return dump("", [](uint32_t a, int16_t s, int16_t c) { return format("%u %d %d\n", a, s, c); }); },
     {}},
    {"hex_rows_without_header",
     [] {
         return dump("",
                     [](uint32_t a, int16_t s, int16_t c) { return format("%04x %04x %04x\n", a, bits(s), bits(c)); });
     },
     {}},
    // Each column's base its own: decimal angles beside hexadecimal values.
    {"decimal_angles_and_hex_values",
     [] {
         return dump("angle,sine,cosine\n", [](uint32_t a, int16_t s, int16_t c) {
             return format("%u,0x%04x,0x%04x\n", a, bits(s), bits(c));
         });
     },
     {}},
    // Rows as a C array's initialiser writes them, each ending with a comma.
    {"c_array_rows_with_a_trailing_comma",
     [] {
         return dump("", [](uint32_t a, int16_t s, int16_t c) {
             return format("0x%04x, 0x%04x, 0x%04x,\n", a, bits(s), bits(c));
         });
     },
     {}},
    {"pairs_in_angle_order",
     [] { return dump("", [](uint32_t, int16_t s, int16_t c) { return format("%d,%d\n", s, c); }); },
     {}},
    {"hex_pairs_in_angle_order_said_hex",
     [] { return dump("", [](uint32_t, int16_t s, int16_t c) { return format("%04x %04x\n", bits(s), bits(c)); }); },
     {"--import-format=hex"}},
    {"packed_words_as_writememh_writes_them",
     [] {
         return dump("", [](uint32_t a, int16_t s, int16_t c) {
             return (a % 16 ? "" : format("// 0x%08x\n", a)) + format("%04x%04x\n", bits(s), bits(c));
         });
     },
     {}},
    {"the_reports_own_per_angle_csv",
     [] {
         return dump("angle_units,degrees,sine_units,cosine_units,reference_sine_fraction\n",
                     [](uint32_t a, int16_t s, int16_t c) {
                         return format("%u,%.6f,%d,%d,%.20e\n", a, a * 360.0 / 65536, s, c, s / 16384.0);
                     });
     },
     {}},
    {"last_line_without_its_end",
     [] {
         std::string text = canonical();
         text.pop_back();
         return text;
     },
     {}},
};

// Everything the run says from the import on, with the file's name taken
// out: the figures, the differing angles and the verdict.
std::string verdict_of(const ProgramRun& run, const std::string& path)
{
    std::string out = run.out.substr(std::min(run.out.find("Imported results:"), run.out.size()));
    for (size_t at; (at = out.find(path)) != std::string::npos;) out.replace(at, path.size(), "PORT");
    return out + "\nstandard error:\n" + run.err;
}

class ImportDialects : public testing::TestWithParam<Dialect> {};

TEST_P(ImportDialects, GiveTheCanonicalCsvsVerdict)
{
    static const ScratchFolder scratch;
    static const std::string canonical_path = scratch.path("canonical.csv");
    static const ProgramRun expected = [] {
        write_file(canonical_path, canonical());
        return run_report({"--import=" + canonical_path, "--no-timing"});
    }();
    ASSERT_EQ(expected.status, 1) << expected.err;
    ASSERT_NE(expected.err.find("1 of 65536 angles differ"), std::string::npos) << expected.err;
    ASSERT_NE(expected.err.find("the angles that differ: 40000"), std::string::npos) << expected.err;

    const Dialect& d = GetParam();
    const std::string path = scratch.path(std::string(d.name) + ".txt");
    write_file(path, d.text());
    std::vector<std::string> arguments = {"--import=" + path, "--no-timing"};
    arguments.insert(arguments.end(), d.options.begin(), d.options.end());
    const ProgramRun run = run_report(arguments);
    EXPECT_EQ(run.status, expected.status) << run.err;
    EXPECT_EQ(verdict_of(run, path), verdict_of(expected, canonical_path));
}

INSTANTIATE_TEST_SUITE_P(Port, ImportDialects, testing::ValuesIn(dialects),
                         [](const testing::TestParamInfo<Dialect>& row) { return std::string(row.param.name); });

// Each malformed file: exit status 2, the message with the file, line and
// column (none where the fault is the line's or the file's) and what was
// expected, and nothing on standard output.
TEST(ImportMalformed, NamedWithLineAndColumnAndStatusTwo)
{
    const ScratchFolder scratch;
    struct Case {
        const char* why;
        std::string content;
        std::string message;  // after "FILE:"
        std::vector<std::string> options = {};
    };
    const std::string header = "angle,sine,cosine\n";
    const std::string value_expected =
        "; expected a whole number, -32768 to 32767 or, as 16-bit two's complement, 0 to 65535 (hexadecimal 0 to ffff)";
    std::string pairs_past_the_turn;
    for (uint32_t a = 0; a <= angle_count; ++a) pairs_past_the_turn += "1 2\n";
    const Case cases[] = {
        {"empty", "", "1: no results; expected a header naming angle, sine and cosine, or lines of values"},
        {"comments only", "# nothing\n// yet\n",
         "3: no results; expected a header naming angle, sine and cosine, or lines of values"},
        {"missing column", "angle,sine\n1,2\n",
         "1: the header has no column 'cosine' (or 'cos'); expected a line naming angle, sine and cosine"},
        {"column twice", "angle,sine,cosine,SIN\n", "1:19: the header names the column 'sine' twice"},
        {"header only", header, "2: no results after the header"},
        {"a fraction", header + "0,1.5,2\n", "2:3: sine '1.5' is not a whole number" + value_expected},
        {"a word", header + "0,1,2\nten,3,4\n",
         "3:1: angle 'ten' is not a whole number; expected an angle, 0 to 65535"},
        {"an empty field", header + "0,,2\n", "2:3: sine '' is not a whole number" + value_expected},
        {"two signs", header + "0,+-1,2\n", "2:3: sine '+-1' has more than one sign" + value_expected},
        {"control bytes", header + "0,1,\"\x1b]0;owned\x07\x1b[2J\"\n",
         "2:5: cosine '\\x1b]0;owned\\x07\\x1b[2J' is not a whole number" + value_expected},
        {"a NUL", header + std::string("0,1\0,2\n", 7), "2:3: sine '1\\x00' is not a whole number" + value_expected},
        {"a short row", header + "0,1,2\n1,5\n", "3: the row has 2 fields, the header 3 or more"},
        {"a line stopped part-way", header + "0,1,2\n1,5",
         "3: the input ends part-way through this line: 2 fields, the header 3 or more"},
        {"a packed word stopped part-way", "ffff4004\n00043f",
         "2:1: the input ends part-way through packed word '00043f'; expected 8 hexadecimal digits: the sine in bits "
         "31:16, the cosine in bits 15:0"},
        {"angle past the turn", header + "65536,0,0\n", "2:1: angle '65536' is outside 0 to 65535"},
        {"negative angle", header + "-1,0,0\n", "2:1: angle '-1' is outside 0 to 65535"},
        {"sine past 16 bits", header + "5,65536,0\n", "2:3: sine '65536' is outside -32768 to 65535" + value_expected},
        {"cosine too small", header + "5,0,-32769\n",
         "2:5: cosine '-32769' is outside -32768 to 65535" + value_expected},
        {"an angle twice, blank line counted", header + "7,1,2\n\n7,1,2\n",
         "4:1: angle 7 is given twice (first on line 2)"},
        {"a sign in a hexadecimal file", header + "0,ffff,4004\n1,-1,5\n",
         "3:3: sine '-1' has a sign, in hexadecimal (two's complement values carry none)" + value_expected},
        {"hexadecimal in a decimal file", header + "0,-1,16388\n1,ff,2\n",
         "3:3: sine 'ff' is hexadecimal, in a file read as decimal ('-1' on line 2 has a sign)" + value_expected},
        {"hexadecimal when decimal is said",
         header + "0,ff,2\n",
         "2:3: sine 'ff' is hexadecimal, in a file read as decimal" + value_expected,
         {"--import-format=decimal"}},
        {"zero-padded digits only", "0000 0001 0002\n",
         "1:1: '0000' could be decimal or hexadecimal, and no value of the file tells; expected "
         "--import-format=decimal or --import-format=hex"},
        {"a quote not closed", header + "0,\"1,2\n", "2:3: the quote opened here is not closed on this line"},
        {"text after a quote", header + "0,\"1\"x,2\n", "2:6: 'x,2' after a closing quote; expected a separator"},
        {"UTF-16",
         "\xff\xfe"
         "a\0n\0",
         "1: the file is UTF-16 text; expected UTF-8 or ASCII"},
        {"four values, no header", "1 2 3 4\n",
         "1: 4 values and no header; expected a header naming angle, sine and cosine, or 3 values a line (angle sine "
         "cosine), 2 (sine cosine, in angle order) or 1 (a packed 32-bit word)"},
        {"rows of another width", "0 1 2\n1 2\n", "2: the row has 2 fields, the first row 3"},
        {"pairs past the turn", pairs_past_the_turn, "65537: more than 65536 rows; expected each angle at most once"},
        {"a line too long", header + std::string(5000, '1'), "2: the line is longer than 4096 bytes"},
        // Lines that are values but no whole numbers are named at the value,
        // not taken for a header.
        {"floats as numpy.savetxt writes them",
         "0.000000000000000000e+00 -6.103515625000000000e-05 1.000244140625000000e+00\n",
         "1:1: '0.000000000000000000e+00' is not a whole number (a fraction or an exponent?); expected a whole "
         "number in units of 1/16384"},
        {"floats to three places", "0.000,-0.001,1.000\n",
         "1:1: '0.000' is not a whole number (a fraction or an exponent?); expected a whole number in units of "
         "1/16384"},
        {"a simulation's unknowns first", "xxxxxxxx\n3fff0000\n",
         "1:1: 'xxxxxxxx' is an unknown value (x or z), as a simulation writes before its results are set; "
         "expected a whole number"},
        {"log lines of name=value", "angle=0 sin=-1 cos=16388\n",
         "1:1: 'angle=0' is a name=value pair, as a log line writes it; expected the values alone, or a header line "
         "naming the columns"},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.path("bad.csv");
        write_file(path, c.content);
        std::vector<std::string> arguments = {"--import=" + path};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = run_report(arguments);
        EXPECT_EQ(run.status, 2) << c.why;
        EXPECT_EQ(run.err, "cordic-report: error: " + path + ":" + c.message + "\n") << c.why;
        EXPECT_EQ(run.out, "") << c.why << ": nothing is printed as if it were a result";
    }
    const ProgramRun missing = run_report({"--import=" + scratch.path("absent.csv")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "cordic-report: error: cannot read " + scratch.path("absent.csv") + ": No such file or directory\n");
    const ProgramRun folder = run_report({"--import=" + scratch.folder()});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("Is a directory"), std::string::npos) << folder.err;
    const ProgramRun format = run_report({"--import=-", "--import-format=octal"});
    EXPECT_EQ(format.status, 2);
    EXPECT_NE(format.err.find("--import-format needs auto, decimal or hex, not 'octal'"), std::string::npos);
}

// Lines are counted in 64 bits: a dump that reaches line 2^32 + 1 names
// that line, not line 1.  (The reader is given the number of its first
// line, as if 2^32 - 1 lines had gone before.)
TEST(ImportLines, CountedPastTwoToTheThirtySecond)
{
    LineSource source(std::string_view("angle,sine,cosine\n0,-1,16388\n0,-1,16388\n"), 4294967295u);
    Results results;
    std::string problem;
    EXPECT_FALSE(import_read(source, "port.csv", NumberBase::automatic, results, problem));
    EXPECT_EQ(problem, "port.csv:4294967297:1: angle 0 is given twice (first on line 4294967296)");
}

// The ends of a 16-bit value, in each way a dump writes them, read as the
// patterns they are: a port's register may hold any of them, though the
// engine's results never reach them.
TEST(ImportValues, TheEndsOfSixteenBitsInEachSpelling)
{
    struct Case {
        const char* line;
        NumberBase base;
        int16_t sine, cosine;
    };
    const Case cases[] = {
        {"7,-32768,32767", NumberBase::automatic, -32768, 32767},
        {"7,32768,65535", NumberBase::decimal, -32768, -1},
        {"7,-0,0", NumberBase::automatic, 0, 0},
        {"7,8000,7fff", NumberBase::hexadecimal, -32768, 32767},
        {"7,0xffff,0x0", NumberBase::automatic, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("angle,sine,cosine\n") + c.line + "\n";
        LineSource source{std::string_view(text)};
        Results results;
        std::string problem;
        ASSERT_TRUE(import_read(source, "port.csv", c.base, results, problem)) << problem;
        EXPECT_TRUE(results.given[7]);
        EXPECT_EQ(results.sine[7], c.sine);
        EXPECT_EQ(results.cosine[7], c.cosine);
    }
}

}  // namespace
