// cordic-report's option table and what is read through it: parsing argv
// into Options, the check of the whole request, and --help.
#include "report/options.h"

#include <getopt.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "report/outputs.h"

namespace {

using Problem = std::optional<std::string>;

// One option: its long name, its short letter (or 0), the name of its value
// (nullptr: it takes none), its help (one paragraph, wrapped by usage();
// @MB@ stands for the size of the golden vectors), and what it does with
// its value: stores it in Options, or returns why the value is wrong.
struct OptionRow {
    // Both the option's spelling in --help and the name handed to getopt_long, which keeps the
    // pointer, so it must outlive the parse; the literals in the table do.
    const char* name;
    char letter;
    // Decides more than the help label: options_parse declares a value as required exactly when
    // this is not null, and otherwise apply receives an empty string.
    const char* argument;
    // wrapped() splits this on blanks only, so a newline here would be counted as part of a word
    // and spoil the line lengths.
    const char* help;
    // A plain function pointer, so a row's lambda cannot capture; everything it needs must come
    // through its two parameters.
    Problem (*apply)(Options& options, const std::string& value);
};

// An empty path elsewhere means that the option was not given, so "--csv=" would pass unnoticed
// without this check. The rows store the value first and then return this result, which ends the
// parse when it is a message.
Problem needs_file(const char* option, const std::string& value)
{
    if (value.empty()) return std::string("--") + option + " needs a file name";
    return std::nullopt;
}

// A number of units, 0 or more, kept as typed too, for messages.
Problem read_units(const char* option, const std::string& value, std::optional<Limit>& limit)
{
    // strtod is used as a whole-value check: it must stop at the terminating zero, so "0.5x" is
    // refused, while forms such as "1e2" are taken. An empty value never reaches strtod; the tests
    // below then stop at !*text before they would follow the null `end`.
    const char* text = value.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good number look wrong.
    errno = 0;
    const double units = *text ? std::strtod(text, &end) : -1;
    // isfinite is needed beside errno: "inf" and "nan" parse without a range error, and a NaN
    // would pass the test units < 0.
    if (!*text || errno != 0 || *end != '\0' || !std::isfinite(units) || units < 0)
        return std::string("--") + option + " needs a number of units, 0 or more, not '" + value + "'";
    // Assigned only after every test has passed, so a refused value leaves the limit as it was; a
    // repeated option replaces the earlier limit.
    limit = Limit{units, value};
    return std::nullopt;
}

// The angle's range is the format's, checked with the whole request.
Problem read_angle(const std::string& value, Options& options)
{
    // The turn may come from a --format later on the command line, so no fault is reported here.
    // Unreadable, empty or too large input becomes 0xFFFFFFFF, which is above the last angle of
    // every turn up to 2^24, and options_check then refuses it with the text kept in trace_typed.
    // "12a", for example, stops before the end and so takes that value.
    unsigned long number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    options.trace_typed = value;
    options.trace_angle = value.empty() || error != std::errc() || stop != end || number > 0xFFFFFFFFu
                              ? 0xFFFFFFFFu
                              : static_cast<uint32_t>(number);
    return std::nullopt;
}

// Reads as read_units does, with the same handling of errno and the end of the text, but refuses 0
// as well and keeps no typed text, since no later message needs it.
Problem read_need_enob(const std::string& value, std::optional<double>& bits)
{
    const char* text = value.c_str();
    char* end = nullptr;
    errno = 0;
    const double b = *text ? std::strtod(text, &end) : -1;
    if (!*text || errno != 0 || *end != '\0' || !std::isfinite(b) || b <= 0)
        return "--need-enob needs a number of bits above 0, not '" + value + "'";
    bits = b;
    return std::nullopt;
}

// The names match exactly, in lower case; any other spelling returns the message and leaves
// `format` unchanged.
Problem read_vectors_format(const std::string& value, VectorsFormat& format)
{
    if (value == "csv")
        format = VectorsFormat::csv;
    else if (value == "readmemh")
        format = VectorsFormat::readmemh;
    else if (value == "c-header")
        format = VectorsFormat::c_header;
    else
        return "--vectors-format needs csv, readmemh or c-header, not '" + value + "'";
    return std::nullopt;
}

// from_chars takes neither leading blanks nor a plus sign, and a minus sign fails for an unsigned
// number. A failed or overflowing conversion leaves `number` at 0, and text after the digits
// leaves `stop` short of `end`, so "61x" is refused too.
Problem read_stride(const std::string& value, uint32_t& stride)
{
    unsigned long number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // Up to the widest turn here; the format's own turn is checked with the
    // whole request.
    if (value.empty() || error != std::errc() || stop != end || number < 1 ||
        number > uint64_t{1} << member_max_angle_bits)
        return "--stride needs a whole number from 1 to 65536, not '" + value + "'";
    stride = static_cast<uint32_t>(number);
    return std::nullopt;
}

// Matches whole lower-case names only, and leaves `base` as it was when it returns a message.
Problem read_import_base(const std::string& value, NumberBase& base)
{
    if (value == "auto")
        base = NumberBase::automatic;
    else if (value == "decimal")
        base = NumberBase::decimal;
    else if (value == "hex")
        base = NumberBase::hexadecimal;
    else
        return "--import-format needs auto, decimal or hex, not '" + value + "'";
    return std::nullopt;
}

// The options in the order --help lists them.
const OptionRow option_table[] = {
    {"csv", 0, "FILE",
     "also write one row per angle to FILE ('-' for standard output, then nothing else goes there); "
     "with --import, the port's values beside the engine's",
     [](Options& o, const std::string& v) {
         o.csv_path = v;
         return needs_file("csv", v);
     }},
    {"json", 0, nullptr, "print the summary as JSON instead of the table",
     [](Options& o, const std::string&) -> Problem {
         o.json = true;
         return std::nullopt;
     }},
    {"plot", 0, "FILE",
     "also draw the error against the angle, 1200 by 600 pixels, to FILE (FILE.svg or FILE.png); "
     "with --import, the port's difference from the engine, the differing angles ticked",
     [](Options& o, const std::string& v) {
         o.plot_path = v;
         return needs_file("plot", v);
     }},
    {"junit", 0, "FILE",
     "also write the verdict as JUnit XML to FILE ('-' for standard output): a test case a check, a failed one "
     "with its figure, its limit, the dump's line of its first fault, the first differing angles and the "
     "diagnosis",
     [](Options& o, const std::string& v) {
         o.junit_path = v;
         return needs_file("junit", v);
     }},
    {"github-annotations", 0, "FILE",
     "also write the verdict as GitHub Actions workflow commands to FILE ('-' for standard output): an "
     "::error for a failed check, at the file and line of the dump where it first fails, ::warning for "
     "differences allowed, ::notice for a check that holds",
     [](Options& o, const std::string& v) {
         o.github_path = v;
         return needs_file("github-annotations", v);
     }},
    {"gitlab-code-quality", 0, "FILE",
     "also write the failed checks as a GitLab code-quality report (JSON) to FILE ('-' for standard output), "
     "each at the dump's path and line of its first fault",
     [](Options& o, const std::string& v) {
         o.gitlab_path = v;
         return needs_file("gitlab-code-quality", v);
     }},
    {"html", 0, "FILE",
     "also write the report as one self-contained HTML page to FILE (no script, nothing from elsewhere, the "
     "plots inline as SVG): the verdict first, then each check, the figures, the differing angles with the "
     "dump's lines, the diagnosis, the plots and the trace of the first differing angle",
     [](Options& o, const std::string& v) {
         o.html_path = v;
         return needs_file("html", v);
     }},
    {"import", 0, "FILE",
     "measure a port's results, read from FILE ('-' for standard input) as its dump holds them: a header "
     "naming the columns angle, sine (or sin) and cosine (or cos) in any case, bare or with _units after it as "
     "cordic-report's own --csv writes them, other "
     "columns ignored; or no "
     "header and 3 values a line (angle sine cosine), 2 (sine cosine, line k being angle k) or 1 (a 32-bit "
     "word of 8 hex digits as $writememh writes it: the sine in bits 31:16, the cosine in bits 15:0); "
     "separated by commas, semicolons, tabs or blanks, quoted or not; '#' and '//' start comments; sine and "
     "cosine in units of " REPORT_UNIT_TEXT
     ", decimal -32768 to 32767, or unsigned 16-bit two's complement (above 32767 "
     "is negative: 65535 is -1), or hexadecimal with or without 0x (ffff is -1); any of the angles 0 to 65535, "
     "each at most once; compared bit for bit with the engine and measured against the same reference",
     [](Options& o, const std::string& v) {
         o.import_path = v;
         return needs_file("import", v);
     }},
    {"import-format", 0, "BASE",
     "auto (the default): values with 0x or a digit a-f make the file hexadecimal, a sign makes it decimal, "
     "plain digits are decimal, and a zero-padded value (0123) in a file with neither is refused as "
     "ambiguous; decimal or hex: every value in that base",
     [](Options& o, const std::string& v) { return read_import_base(v, o.import_base); }},
    {"import-steps", 0, "FILE",
     "check a port's values after each step, in the golden vectors' layout: the CSV (a header naming angle and "
     "any of the registers quadrant, reduced, x_start, y_start, z_start, d0, x0, y0, z0, ..., sine, cosine), "
     "or, when FILE is no file, the memory files FILE.x.hex, FILE.y.hex, ... that are there; names the first "
     "angle, step and register where the port leaves the engine (with --format, the member), with the values "
     "expected and found, and fails the verdict there",
     [](Options& o, const std::string& v) {
         o.import_steps_path = v;
         return needs_file("import-steps", v);
     }},
    {"allow-difference", 0, "UNITS",
     "with --import, let the first check of the verdict pass a port meant to differ from the engine (other "
     "rounding, fewer steps) when no result is more than UNITS (units of " REPORT_UNIT_TEXT ") from the engine's; "
     "without it every angle must equal the engine's bit for bit",
     [](Options& o, const std::string& v) { return read_units("allow-difference", v, o.request.allowed_difference); }},
    {"max-error", 0, "UNITS",
     "add a check to the verdict: the worst error against the reference of the routine under test (the "
     "imported one, or else the engine) must be at most UNITS (units of " REPORT_UNIT_TEXT
     "); with --import it is checked "
     "beside the agreement with the engine, never in its place",
     [](Options& o, const std::string& v) { return read_units("max-error", v, o.request.max_error); }},
    {"trace", 0, "ANGLE",
     "show one angle (0 to 65535, or to 2^P - 1 with --format) step by step: the fold, the start, x, y and z "
     "after each step, the unfold",
     [](Options& o, const std::string& v) { return read_angle(v, o); }},
    {"format", 0, "W/P/N",
     "judge another member of the family: W value bits (one = 2^(W-2)), P angle bits (2^P to the turn), N "
     "steps; W and P 8 to 24, N 1 to 32 (16/16/14 is the default, the engine itself); the figures, the first "
     "quadrant, the histogram, the invariants, the sweep of 1 to N steps, the trace, --csv, --plot, --vectors "
     "(csv, readmemh: FILE.sin.hex and FILE.cos.hex, or c-header), --import of a port of that format "
     "(values of W bits, angles of P), --import-steps of its vectors' CSV (x, y, sine and cosine of W bits, z "
     "of P) and the verdict with its CI files and HTML page, then apply to "
     "that member, on all its 2^P angles, in its units (1/one)",
     [](Options& o, const std::string& v) -> Problem {
         // Parsed into a local first, so that o.format is set only by a value member_parse
         // accepts.
         CordicFormat f;
         if (Problem problem = member_parse(v, f)) return problem;
         o.format = f;
         return std::nullopt;
     }},
    {"explore", 0, "W[/P[/N]]",
     "measure every member of a range on all its angles and print a table: worst error, RMS, SFDR, ENOB, the "
     "ENOB the last step added and the time a call; W and N a number or a range A-B, P a number (without it "
     "P = W), N 1 to W without it (8-24, 12-24/16, 16/16/10-16); --csv and --json give the same rows, --plot "
     "draws ENOB against the steps, one line for each width",
     [](Options& o, const std::string& v) -> Problem {
         // As with --format, the range reaches Options only once it has parsed; options_check
         // takes its presence as the sign of an explore run.
         ExploreRange range;
         if (Problem problem = explore_parse(v, range)) return problem;
         o.explore = range;
         return std::nullopt;
     }},
    {"need-enob", 0, "BITS",
     "with --explore, name the members that meet an ENOB of BITS (sine and cosine): the fewest steps for each "
     "value width, and the smallest member",
     [](Options& o, const std::string& v) { return read_need_enob(v, o.need_enob); }},
    {"fpga-costs", 0, "FILE",
     "with --explore, show the FPGA logic cells and clock rate (MHz) of each member FILE has measured, for each "
     "module and device (the CSV of scripts/fpga.sh --costs); without it the installed copy, " CORDIC_FPGA_COSTS_FILE
     ", if there is one",
     [](Options& o, const std::string& v) {
         o.fpga_costs_path = v;
         return needs_file("fpga-costs", v);
     }},
    {"vectors", 0, "FILE",
     "write golden vectors for a test bench to FILE ('-' for standard output): for every angle the quadrant "
     "(0 to 3), the reduced angle, the start, each step's direction and x, y and z after it, and the results, "
     "with the conventions in the opening comment lines",
     [](Options& o, const std::string& v) {
         o.vectors_path = v;
         return needs_file("vectors", v);
     }},
    {"vectors-format", 0, "FORMAT",
     "csv (the default): a header and one row per angle, about @MB@ MB; readmemh: FILE is a prefix for "
     "memory files that $readmemh reads, FILE.sin.hex, FILE.cos.hex (4 hex digits, line n is angle n), "
     "FILE.result.hex (sine in bits 31:16, cosine in 15:0), FILE.quadrant.hex, FILE.reduced.hex, FILE.x.hex, "
     "FILE.y.hex, FILE.z.hex (15 lines an angle: the start, then after each step) and FILE.d.hex (bit i: step "
     "i's direction); c-header: a C99 header with every Nth angle's results, for a self-test on the target",
     [](Options& o, const std::string& v) {
         // Recorded apart from the value, because "--vectors-format=csv" equals the default and
         // options_check could not otherwise tell that it was given without --vectors.
         o.vectors_format_given = true;
         return read_vectors_format(v, o.vectors_format);
     }},
    {"stride", 0, "N", "the C header's N, 1 to 65536 (to 2^P with --format; default 61)",
     [](Options& o, const std::string& v) {
         // The flag lets options_check refuse even "--stride=61", the default, where there is no C
         // header; the typed text is for its message when the stride exceeds the format's turn.
         o.stride_given = true;
         o.stride_typed = v;
         return read_stride(v, o.stride);
     }},
    {"no-timing", 0, nullptr, "time nothing, so that two runs give the same bytes",
     [](Options& o, const std::string&) -> Problem {
         o.request.timing = false;
         return std::nullopt;
     }},
    {"help", 'h', nullptr, "show this help and exit",
     [](Options& o, const std::string&) -> Problem {
         // Only sets a flag, so parsing goes on and a wrong option after --help is still reported.
         o.help = true;
         return std::nullopt;
     }},
    {"version", 0, nullptr, "show the version and exit",
     [](Options& o, const std::string&) -> Problem {
         o.version = true;
         return std::nullopt;
     }},
};

// Paragraphs after the options: a title and its text, each line of the
// text a paragraph of its own, wrapped and indented.
struct HelpSection {
    const char* title;
    // options_usage cuts this at each newline, so a trailing newline would add an empty paragraph.
    // The two blanks after an exit status are kept by wrapped() and line the text up with its
    // continuation lines.
    const char* text;
};
const HelpSection help_sections[] = {
    {"The verdict's checks, each named with its figure and its limit:",
     "agreement with the engine (with --import): every imported angle equal to the engine's, bit for bit, "
     "or within --allow-difference\n"
     "worst error against the reference (with --max-error): at most --max-error\n"
     "per-step agreement with the engine (with --import-steps): every register given equal to the engine's "
     "(with --format, \"per-step agreement with the member W/P/N\", to the member's)"},
    {"Exit status:",
     "0  success: every output written, and the verdict, if any, passed\n"
     "1  the verdict failed: a check above did not hold (the reason on standard error)\n"
     "2  wrong use (an unknown option, a bad value) or an import file that cannot be read or is malformed; "
     "found before any work, and nothing else is written\n"
     "3  an output could not be written (the reason on standard error), whatever the verdict\n"
     "4  the memory ran out (said on standard error); nothing is written"},
};

// The last column a line may reach: help text starting at column 24 has 79 - 24 = 55 characters to
// a line.
constexpr int help_width = 79;
constexpr size_t description_column = 24;

// `text` wrapped to help_width, each line indented by `indent`, the first
// starting at column `column` (already written).  No continuation line
// starts with '-', so that only option lines start with blanks and a dash.
std::string wrapped(const std::string& text, size_t indent, size_t column)
{
    // Splitting comes first so that whole words can be moved between lines; a word is never cut,
    // and one too long for a line simply runs over.
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find(' ', at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        words.push_back(text.substr(at, stop - at));  // an empty word keeps a double blank
        at = stop + 1;
    }
    std::string out;
    std::vector<std::string> line;
    size_t length = 0;
    // Writes the first `keep` words of the pending line, breaks, and indents the next line. Words
    // held back stay in `line` and open the next one, so `length` is counted again from them, and
    // `column` becomes the indent because only the first line can start elsewhere.
    auto flush = [&](size_t keep) {
        for (size_t i = 0; i < keep; ++i) {
            if (i) out += ' ';
            out += line[i];
        }
        out += '\n';
        out.append(indent, ' ');
        line.erase(line.begin(), line.begin() + static_cast<long>(keep));
        length = 0;
        for (const std::string& w : line) length += (length ? 1 : 0) + w.size();
        column = indent;
    };
    for (const std::string& word : words) {
        // The 1 is the blank before the new word. With column 24 and 50 characters pending, a word
        // of 4 letters ends at 24 + 50 + 1 + 4 = 79 and fits; one of 5 gives 80 and breaks the
        // line.
        if (!line.empty() && column + length + 1 + word.size() > help_width) {
            // When the word that would open the next line starts with a dash, the last word of
            // this line goes down ahead of it. A line of a single word is written whole, since
            // holding that word back would leave the line empty. For an empty word, word[0] is the
            // terminating zero and so no dash.
            flush(word[0] == '-' && line.size() > 1 ? line.size() - 1 : line.size());
        }
        length += (line.empty() ? 0 : 1) + word.size();
        line.push_back(word);
    }
    // The loop breaks a line only when another word arrives, so the last line is still pending
    // here.
    for (size_t i = 0; i < line.size(); ++i) {
        if (i) out += ' ';
        out += line[i];
    }
    return out + "\n";
}

std::string option_label(const OptionRow& row)
{
    // Four blanks take the place of "-h, ", so that the long names line up whether or not a row
    // has a letter.
    std::string label = "    ";
    if (row.letter) {
        label = "-";
        label += row.letter;
        label += ", ";
    }
    label += "--";
    label += row.name;
    if (row.argument) {
        label += '=';
        label += row.argument;
    }
    return label;
}

}  // namespace

// getopt_long keeps its place in global variables that are not reset here, so this is meant to run
// once in a process. Each option is applied in the order getopt_long returns it, the first problem
// ends the parse, and a repeated option overwrites its earlier value.
std::optional<std::string> options_parse(int argc, char** argv, Options& options)
{
    std::vector<option> long_options;
    // The leading colon makes getopt_long return ':' for a missing value instead of '?', which
    // lets the two faults have different messages.
    std::string letters = ":";
    constexpr int first_code = 1000;  // above every letter
    for (size_t i = 0; i < std::size(option_table); ++i) {
        const OptionRow& row = option_table[i];
        // The code carries the row's index: row 0 (csv) returns 1000 and row 1 (json) 1001. The
        // null flag pointer is what makes getopt_long return the code rather than store it.
        long_options.push_back(
            {row.name, row.argument ? required_argument : no_argument, nullptr, first_code + static_cast<int>(i)});
        if (row.letter) {
            letters += row.letter;
            if (row.argument) letters += ':';
        }
    }
    // getopt_long finds the end of the table by this all-zero entry.
    long_options.push_back({nullptr, 0, nullptr, 0});
    opterr = 0;  // wrong options are named by the caller, under the program's own name
    for (;;) {
        const int code = getopt_long(argc, argv, letters.c_str(), long_options.data(), nullptr);
        if (code == -1) break;
        // This arises only when the option is the last word: in "--csv --json" the second word is
        // taken as the file name.
        if (code == ':') return std::string("option '") + argv[optind - 1] + "' needs a value";
        const OptionRow* row = nullptr;
        if (code >= first_code) {
            row = &option_table[code - first_code];
        } else {
            // A short letter comes back as itself, so its row is looked up by letter. The '?' of
            // an unknown option, an ambiguous abbreviation or a value given to an option that
            // takes none matches no row and leaves `row` null.
            for (const OptionRow& r : option_table)
                if (r.letter && r.letter == code) row = &r;
        }
        if (!row) return std::string("unrecognized option '") + argv[optind - 1] + "'";
        // optarg is null for an option without a value, and a std::string must not be built from a
        // null pointer.
        if (Problem problem = row->apply(options, optarg ? optarg : "")) return problem;
    }
    if (optind < argc) return std::string("unexpected argument '") + argv[optind] + "'";
    return std::nullopt;
}

bool options_other_member(const Options& o)
{
    // The presence test must come first, since an absent format cannot be dereferenced; without
    // --format the answer is false.
    return o.format && !member_is_default(*o.format);
}

// The order of the checks decides which message a request with several faults gets. It needs the
// finished Options, as it compares options that may come in either order on the command line.
std::optional<std::string> options_check(const Options& o)
{
    if (o.help || o.version) return std::nullopt;  // nothing else is done
    // The bound for both --trace and --stride. With a turn of 256, angle 255 passes and 256 is
    // refused; without --format the engine's own angle count applies.
    const uint64_t turn = o.format ? o.format->turn : angle_count;
    if (o.trace_angle && *o.trace_angle > turn - 1)
        return "--trace needs an angle from 0 to " + std::to_string(turn - 1) + ", not '" + o.trace_typed + "'";
    if (o.need_enob && !o.explore) return "--need-enob needs --explore: it names the members that meet it";
    if (o.fpga_costs_path && !o.explore) return "--fpga-costs needs --explore: it shows the costs beside its members";
    // Tested before the checks of the outputs, so that a forbidden mix gets this message. Options
    // that depend on --import or --vectors need no mention: those two are refused here, so
    // --allow-difference, --vectors-format and --stride fail the checks below.
    if (o.explore) {
        if (o.format || !o.import_path.empty() || !o.import_steps_path.empty() || o.trace_angle ||
            !o.vectors_path.empty() || o.request.max_error)
            return "--explore measures a range of members: it takes --csv, --json, --plot, --need-enob, "
                   "--fpga-costs and --no-timing only";
    }
    if (Problem problem = outputs_check(o)) return problem;
    if (o.request.allowed_difference && o.import_path.empty())
        return "--allow-difference needs --import: it bounds how far imported results may be from the engine";
    // An option that shapes an output not asked for would do nothing.
    if (o.vectors_format_given && o.vectors_path.empty())
        return "--vectors-format needs --vectors: it says how the golden vectors are written";
    // Only --vectors-format can select the C header, and the check above ties that to --vectors,
    // so a stride that passes here has an output to act on.
    if (o.stride_given && o.vectors_format != VectorsFormat::c_header)
        return "--stride needs --vectors-format=c-header: it picks the C header's angles";
    // read_stride knows only the widest turn, so a stride of 300 gets through it and is stopped
    // here when the turn is 256.
    if (o.stride > turn)
        return "--stride needs a whole number from 1 to " + std::to_string(turn) + ", not '" + o.stride_typed + "'";
    if (Problem problem = outputs_same_file(o)) return problem;
    return std::nullopt;
}

std::string options_usage()
{
    std::string help =
        "Usage: cordic-report [OPTION]...\n"
        "Measure the 14-step fixed-point CORDIC sine and cosine on all 65,536 angles\n"
        "against a 128-bit MPFR reference: worst, mean and RMS error, signal to noise,\n"
        "SFDR, SINAD and ENOB, worst phase and magnitude error, error histogram, exact\n"
        "results, invariants, the first quadrant as the bench's statistics screen shows\n"
        "it, and the trade-off of 1 to 14 steps against accuracy and time.  Prints a\n"
        "table unless " +
        outputs_on_standard_output("or") + " takes standard output.\n\n";
    for (const OptionRow& row : option_table) {
        std::string line = "  " + option_label(row);
        // A label is followed by at least two blanks: one of 22 characters is padded to column 24,
        // and one of 23 or more puts its help on the next line. "      --csv=FILE" is 16 long and
        // gets 8 blanks; "      --import-format=BASE" is 26 and moves its help down.
        if (line.size() + 1 >= description_column) {
            line += "\n" + std::string(description_column, ' ');
        } else {
            line += std::string(description_column - line.size(), ' ');
        }
        help += line + wrapped(row.help, description_column, description_column);
    }
    for (const HelpSection& section : help_sections) {
        help += std::string("\n") + section.title + "\n";
        const std::string text = section.text;
        // The bound is <= so that min() can turn a missing newline into the end of the text; `at`
        // then becomes size + 1 and the loop ends after the last paragraph.
        for (size_t at = 0; at <= text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            // The paragraph starts at column 2 and continues at column 5, which is where the text
            // after a digit and two blanks begins.
            help += "  " + wrapped(text.substr(at, end - at), 5, 2);
            at = end + 1;
        }
    }
    // Replaced after wrapping, so the line was measured with the four characters of the mark; a
    // number of up to four digits cannot push it past the width. Only the first mark found is
    // replaced.
    const size_t mb = help.find("@MB@");
    if (mb != std::string::npos) help.replace(mb, 4, std::to_string(vectors_csv_megabytes));
    return help;
}
