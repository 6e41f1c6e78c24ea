// Reading a port's results: the lines are scanned first (layout, header,
// fields), keeping each row's fields as written; then the numbers' base is
// decided over the whole file and every row converted, so that no value is
// read in one base and a later one in another.
#include "port/import.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "port/member.h"

namespace {

// The widths a dump's numbers are read in: the default member's 16/16, or
// another member's W and P.
struct Widths {
    int value_bits = 16;
    int angle_bits = 16;
    bool is_default() const { return value_bits == 16 && angle_bits == 16; }
    uint64_t turn() const { return uint64_t{1} << angle_bits; }
    uint64_t patterns() const { return uint64_t{1} << value_bits; }  // 2^W
    std::string lowest() const { return dump_joined({"-", std::to_string(patterns() / 2)}); }
    std::string highest() const { return std::to_string(patterns() / 2 - 1); }
};

std::string hex_text(uint64_t v)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(v));
    return buffer;
}

using Fault = DumpFault;

// Keeps the fault earliest in the file.
void keep_first(std::optional<Fault>& kept, Fault fault)
{
    if (!kept || fault.line < kept->line || (fault.line == kept->line && fault.column < kept->column))
        kept = std::move(fault);
}

enum Role { angle_role, sine_role, cosine_role, packed_role };
constexpr const char* role_names[] = {"angle", "sine", "cosine", "packed word"};

std::string expected(Role role, const Widths& w)
{
    switch (role) {
        case angle_role:
            return dump_joined({"expected an angle, 0 to ", std::to_string(w.turn() - 1)});
        case packed_role:
            return "expected 8 hexadecimal digits: the sine in bits 31:16, the cosine in bits 15:0";
        default:
            return dump_joined({"expected a whole number, ", w.lowest(), " to ", w.highest(), " or, as ",
                                std::to_string(w.value_bits), "-bit two's complement, 0 to ",
                                std::to_string(w.patterns() - 1), " (hexadecimal 0 to ", hex_text(w.patterns() - 1),
                                ")"});
    }
}

// A row's values as written, in the order of `roles`.
struct Row {
    uint64_t line = 0;
    bool ended = true;
    std::array<Field, 3> values;
};

// What the scan of the lines found.
struct Scan {
    ImportLayout layout = ImportLayout::header;
    bool decided = false;  // a first line with fields was seen
    std::vector<Role> roles;
    std::array<size_t, 3> columns{};  // header layout: the field of each role
    size_t needed = 0;                // fields a row must have
    std::vector<Row> rows;
    std::optional<Fault> fault;  // the fault that stopped the scan
    uint64_t end_line = 0;       // the number after the last line
};

bool numeric(const Field& field)
{
    std::string why;
    return dump_number_text(field.text, why).has_value();
}

// Whether a header field names `name`, bare or with the unit suffix that
// cordic-report's own CSV gives it ("sine_units"), so that the report's
// per-angle CSV of the engine reads back as a dump.
bool names_column(std::string_view field, std::string_view name)
{
    constexpr std::string_view suffix = "_units";
    if (field.size() > suffix.size() && dump_name_matches(field.substr(field.size() - suffix.size()), suffix))
        field.remove_suffix(suffix.size());
    return dump_name_matches(field, name);
}

// The header's columns for angle, sine and cosine.
std::optional<Fault> read_header(const std::vector<Field>& fields, uint64_t line, Scan& scan)
{
    const char* names[3][2] = {{"angle", "angle"}, {"sine", "sin"}, {"cosine", "cos"}};
    for (int role = 0; role < 3; ++role) {
        bool found = false;
        for (size_t f = 0; f < fields.size(); ++f) {
            if (!names_column(fields[f].text, names[role][0]) && !names_column(fields[f].text, names[role][1]))
                continue;
            if (found)
                return Fault{line, fields[f].column,
                             dump_joined({"the header names the column '", names[role][0], "' twice"})};
            found = true;
            scan.columns[static_cast<size_t>(role)] = f;
        }
        if (!found) {
            const std::string also = role > 0 ? dump_joined({" (or '", names[role][1], "')"}) : "";
            return Fault{line, 0,
                         dump_joined({"the header has no column '", names[role][0], "'", also,
                                      "; expected a line naming angle, sine and cosine"})};
        }
        scan.needed = std::max(scan.needed, scan.columns[static_cast<size_t>(role)] + 1);
    }
    scan.roles = {angle_role, sine_role, cosine_role};
    return std::nullopt;
}

// A field that is meant as a value but is no whole number: one that starts
// as a number does (a digit, a sign, a point: a float such as 1.5e+00), a
// simulator's unknown (x or z digits only), or a name=value pair of a log
// line.  Such a line is no header, and is refused at that field.
std::optional<std::string> not_whole(const Field& field)
{
    const std::string_view t = field.text;
    if (t.empty()) return std::nullopt;
    if (t.find('=') != std::string_view::npos)
        return "is a name=value pair, as a log line writes it; expected the values alone, or a header line naming "
               "the columns";
    if (t.find_first_not_of("xXzZ") == std::string_view::npos)
        return "is an unknown value (x or z), as a simulation writes before its results are set; expected a whole "
               "number";
    const char c = t[0];
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
        std::string why;
        dump_number_text(t, why);
        return dump_joined({why, " (a fraction or an exponent?); expected a whole number in units of 1/",
                            std::to_string(cordic_default_one)});
    }
    return std::nullopt;
}

// The first line with fields: a header, or the count of values tells the
// layout.
std::optional<Fault> decide_layout(const std::vector<Field>& fields, uint64_t line, Scan& scan)
{
    scan.decided = true;
    for (const Field& f : fields) {
        if (numeric(f)) continue;
        bool names = false;
        for (const char* n : {"angle", "sine", "sin", "cosine", "cos"}) names = names || names_column(f.text, n);
        if (!names) {
            for (const Field& g : fields) {
                if (numeric(g)) continue;
                bool named = false;
                for (const char* n : {"angle", "sine", "sin", "cosine", "cos"})
                    named = named || names_column(g.text, n);
                if (named) break;
                if (const std::optional<std::string> why = not_whole(g))
                    return Fault{line, g.column, dump_joined({"'", dump_visible(g.text), "' ", *why})};
            }
        }
        scan.layout = ImportLayout::header;
        return read_header(fields, line, scan);
    }
    scan.needed = fields.size();
    for (size_t i = 0; i < 3; ++i) scan.columns[i] = i;
    switch (fields.size()) {
        case 3:
            scan.layout = ImportLayout::rows;
            scan.roles = {angle_role, sine_role, cosine_role};
            return std::nullopt;
        case 2:
            scan.layout = ImportLayout::pairs;
            scan.roles = {sine_role, cosine_role};
            return std::nullopt;
        case 1:
            scan.layout = ImportLayout::packed;
            scan.roles = {packed_role};
            return std::nullopt;
        default:
            return Fault{line, 0,
                         std::to_string(fields.size()) +
                             " values and no header; expected a header naming angle, sine and cosine, or 3 values a "
                             "line (angle sine cosine), 2 (sine cosine, in angle order) or 1 (a packed 32-bit word)"};
    }
}

// One line with fields after the first: a row, kept as written.
std::optional<Fault> add_row(const std::vector<Field>& fields, const DumpLine& line, Scan& scan, const Widths& w)
{
    const bool headed = scan.layout == ImportLayout::header;
    if (fields.size() < scan.needed || (!headed && fields.size() > scan.needed)) {
        const std::string needed = std::to_string(scan.needed);
        const std::string counts =
            dump_joined({std::to_string(fields.size()), " fields, ", headed ? "the header " : "the first row ", needed,
                         headed ? " or more" : ""});
        if (!line.ended && fields.size() < scan.needed)
            return Fault{line.number, 0, dump_joined({"the input ends part-way through this line: ", counts})};
        return Fault{line.number, 0, dump_joined({"the row has ", counts})};
    }
    if (scan.rows.size() == w.turn())
        return Fault{line.number, 0,
                     dump_joined({"more than ", std::to_string(w.turn()), " rows; expected each angle at most once"})};
    Row row;
    row.line = line.number;
    row.ended = line.ended;
    for (size_t r = 0; r < scan.roles.size(); ++r) row.values[r] = fields[scan.columns[r]];
    scan.rows.push_back(std::move(row));
    return std::nullopt;
}

Scan scan_lines(LineSource& source, const Widths& w)
{
    Scan scan;
    FieldSplitter splitter;
    DumpLine line;
    std::vector<Field> fields;
    std::optional<Fault> fault;
    while (!fault && dump_next_fields(source, splitter, line, fields, fault)) {
        // A row written as a C array's ("0x0000, 0x4004,") ends with its
        // separator: the empty field after it is no value.
        const size_t last = line.text.find_last_not_of(" \t");
        if (fields.size() > 1 && fields.back().text.empty() && last != std::string::npos &&
            (line.text[last] == ',' || line.text[last] == ';'))
            fields.pop_back();
        if (!scan.decided) {
            fault = decide_layout(fields, line.number, scan);
            if (!fault && scan.layout != ImportLayout::header) fault = add_row(fields, line, scan, w);
        } else {
            fault = add_row(fields, line, scan, w);
        }
    }
    scan.fault = std::move(fault);
    scan.end_line = source.next_number();
    return scan;
}

// The numbers' base, and why, for messages.
struct Base {
    NumberBase base = NumberBase::decimal;
    std::string because;  // empty when the user said so
};

// The base of each column (by its place in the rows' roles), decided by its
// own values: a dump may write its angles in decimal and its values in
// hexadecimal (10000,0x1234,0xfff0).  A column whose values tell nothing
// (plain digits only) is decimal, unless they are zero-padded as fixed-width
// hexadecimal dumps write them: then it takes the base the file's other
// values give, or is refused as ambiguous when none does.
std::array<Base, 3> decide_base(const Scan& scan, NumberBase asked, std::optional<Fault>& fault)
{
    std::array<Base, 3> bases{};
    if (asked != NumberBase::automatic || scan.layout == ImportLayout::packed) {
        const NumberBase b = asked != NumberBase::automatic ? asked : NumberBase::hexadecimal;
        for (Base& base : bases) base = {b, ""};
        return bases;
    }
    DumpBaseVote file;
    std::array<DumpBaseVote, 3> column;
    std::array<bool, 3> padded{};
    for (const Row& row : scan.rows) {
        for (size_t r = 0; r < scan.roles.size(); ++r) {
            std::string why;
            const std::optional<NumberText> n = dump_number_text(row.values[r].text, why);
            if (!n) continue;
            if (!file.decided()) file.see(*n, row.values[r], row.line);
            if (!column[r].decided()) column[r].see(*n, row.values[r], row.line);
            padded[r] = padded[r] || n->padded;
        }
    }
    for (size_t r = 0; r < scan.roles.size(); ++r) {
        if (column[r].decided()) {
            bases[r] = {column[r].base(asked, fault), column[r].because()};
        } else if (padded[r]) {
            bases[r] = {file.base(asked, fault), file.because()};
        } else {
            bases[r] = {NumberBase::decimal, ""};
        }
    }
    return bases;
}

// `value` (read from `number`) as the pattern of another member's widths:
// an angle 0 to 2^P - 1, or a sine or cosine -2^(W-1) to 2^W - 1 (W-bit
// two's complement written either way), as dump_word does for 16 bits.
std::optional<uint32_t> member_word(const NumberText& number, uint64_t value, bool is_angle, const Widths& w,
                                    std::string& why)
{
    const bool negative = number.negative && value != 0;
    const uint64_t largest = is_angle ? w.turn() - 1 : w.patterns() - 1;
    if (negative ? is_angle || value > w.patterns() / 2 : value > largest) {
        why = dump_joined({"is outside ", is_angle ? "0" : w.lowest(), " to ", std::to_string(largest)});
        return std::nullopt;
    }
    return static_cast<uint32_t>(negative ? w.patterns() - value : value);
}

// One value of a row as a pattern of the widths' bits (an angle, or a two's
// complement sine or cosine), or the fault.
std::optional<uint32_t> value_of(const Field& field, Role role, uint64_t line, const Base& base, const Widths& w,
                                 std::optional<Fault>& fault)
{
    const std::string quoted = dump_joined({role_names[role], " '", dump_visible(field.text), "'"});
    std::string why;
    std::optional<NumberText> n = dump_number_text(field.text, why);
    std::optional<uint64_t> value;
    if (n) value = dump_number_value(*n, base.base, why);
    if (!value) {
        if (!base.because.empty() && why.find("read as") != std::string::npos)
            why = dump_joined({why, " (", base.because, ")"});
        fault = Fault{line, field.column, dump_joined({quoted, " ", why, "; ", expected(role, w)})};
        return std::nullopt;
    }
    const bool angle = role == angle_role;
    std::optional<uint32_t> word;
    if (w.is_default()) {
        if (const std::optional<uint16_t> w16 =
                dump_word(*n, *value, {!angle, angle ? cordic_default_angle_max : cordic_default_word_max}, why))
            word = *w16;
    } else {
        word = member_word(*n, *value, angle, w, why);
    }
    if (!word)
        fault =
            Fault{line, field.column,
                  angle ? dump_joined({quoted, " ", why}) : dump_joined({quoted, " ", why, "; ", expected(role, w)})};
    return word;
}

// Where converted rows go: whether an angle is given already, and the
// store of one angle's two patterns.
struct Sink {
    std::vector<bool>& given;
    std::function<void(uint64_t angle, uint32_t sine, uint32_t cosine)> store;
    std::vector<uint64_t>* line = nullptr;  // where each angle was given, when the results keep it
};

// Every row into `sink`, with the first fault among them.
void convert_rows(const Scan& scan, const std::array<Base, 3>& bases, const Widths& w, Sink sink,
                  std::optional<Fault>& first)
{
    std::optional<Fault> fault;
    struct Keep {  // the row's fault, if any, joins the others in file order
        std::optional<Fault>& fault;
        std::optional<Fault>& first;
        ~Keep()
        {
            if (fault) keep_first(first, std::move(*fault));
        }
    } keep{fault, first};
    std::vector<uint64_t> line_of(w.turn(), 0);  // where each angle was given
    for (size_t index = 0; index < scan.rows.size(); ++index) {
        const Row& row = scan.rows[index];
        uint64_t angle = index;
        uint32_t sine = 0, cosine = 0;
        if (scan.layout == ImportLayout::packed) {
            const Field& word = row.values[0];
            if (w.value_bits != 16) {
                keep_first(fault, Fault{row.line, 0,
                                        dump_joined({"one value a line is a packed word of two 16-bit values, and "
                                                     "this format's values are ",
                                                     std::to_string(w.value_bits),
                                                     "-bit; expected angle sine cosine or sine cosine a line"})});
                return;
            }
            std::string why;
            const std::optional<NumberText> n = dump_number_text(word.text, why);
            std::optional<uint64_t> value;
            if (n && n->digits.size() == size_t{2 * cordic_default_value_bits / 4})
                value = dump_number_value(*n, NumberBase::hexadecimal, why);
            if (!value) {
                keep_first(fault,
                           Fault{row.line, word.column,
                                 dump_joined({row.ended ? "" : "the input ends part-way through ", "packed word '",
                                              dump_visible(word.text), "'; ", expected(packed_role, w)})});
                return;
            }
            sine = static_cast<uint32_t>(*value >> cordic_default_value_bits);
            cosine = static_cast<uint32_t>(*value & cordic_default_word_max);
        } else {
            std::array<uint32_t, 3> v{};
            for (size_t r = 0; r < scan.roles.size(); ++r) {
                const std::optional<uint32_t> value =
                    value_of(row.values[r], scan.roles[r], row.line, bases[r], w, fault);
                if (!value) return;
                v[static_cast<size_t>(scan.roles[r])] = *value;
            }
            if (scan.roles[0] == angle_role) angle = v[angle_role];
            sine = v[sine_role];
            cosine = v[cosine_role];
        }
        if (sink.given[angle]) {
            const Field& at = row.values[0];
            keep_first(fault, Fault{row.line, scan.roles[0] == angle_role ? at.column : 0,
                                    dump_joined({"angle ", std::to_string(angle), " is given twice (first on line ",
                                                 std::to_string(line_of[angle]), ")"})});
            return;
        }
        sink.given[angle] = true;
        sink.store(angle, sine, cosine);
        line_of[angle] = row.line;
    }
    if (sink.line) *sink.line = std::move(line_of);
}

// A pattern of `bits` bits as the two's complement value it stands for.
int32_t signed_value(uint32_t pattern, int bits)
{
    const int64_t half = int64_t{1} << (bits - 1);
    return static_cast<int32_t>(pattern >= half ? pattern - 2 * half : pattern);
}

// The whole read: scan, base, rows, the first fault in the file.
bool read_rows(LineSource& source, const std::string& name, NumberBase base, const Widths& w, Sink sink,
               std::string& problem, ImportDialect* dialect)
{
    const Scan scan = scan_lines(source, w);
    // The rows were all read before the scan's own fault, if any: a fault
    // among them comes first in the file.
    std::optional<Fault> fault;
    const std::array<Base, 3> decided = decide_base(scan, base, fault);
    convert_rows(scan, decided, w, sink, fault);
    if (scan.fault) keep_first(fault, *scan.fault);
    if (!fault && !scan.decided)
        fault =
            Fault{scan.end_line, 0, "no results; expected a header naming angle, sine and cosine, or lines of values"};
    if (!fault && std::find(sink.given.begin(), sink.given.end(), true) == sink.given.end())
        fault = Fault{scan.end_line, 0, "no results after the header"};
    if (fault) {
        problem = dump_fault_message(name, *fault);
        return false;
    }
    // The values' base (the sine's column) is the dialect's.
    if (dialect) *dialect = {scan.layout, decided[scan.roles.size() - 1].base};
    return true;
}

}  // namespace

bool import_read(LineSource& source, const std::string& name, NumberBase base, Results& results, std::string& problem,
                 ImportDialect* dialect)
{
    results = empty_results();
    Sink sink{results.given,
              [&](uint64_t angle, uint32_t sine, uint32_t cosine) {
                  results.sine[angle] = static_cast<int16_t>(signed_value(sine, 16));
                  results.cosine[angle] = static_cast<int16_t>(signed_value(cosine, 16));
                  ++results.count;
              },
              &results.line};
    return read_rows(source, name, base, Widths{}, sink, problem, dialect);
}

bool import_read_member(LineSource& source, const std::string& name, NumberBase base, const CordicFormat& format,
                        MemberResults& results, std::string& problem, ImportDialect* dialect)
{
    results = member_empty_results(format);
    const Widths w{format.value_bits, format.angle_bits};
    Sink sink{results.given,
              [&](uint64_t angle, uint32_t sine, uint32_t cosine) {
                  results.sine[angle] = signed_value(sine, w.value_bits);
                  results.cosine[angle] = signed_value(cosine, w.value_bits);
                  ++results.count;
              },
              &results.line};
    return read_rows(source, name, base, w, sink, problem, dialect);
}

bool import_read_member(std::FILE* in, const std::string& name, NumberBase base, const CordicFormat& format,
                        MemberResults& results, std::string& problem)
{
    LineSource source(in);
    return import_read_member(source, name, base, format, results, problem, nullptr);
}

bool import_read(std::FILE* in, const std::string& name, NumberBase base, Results& results, std::string& problem,
                 ImportDialect* dialect)
{
    LineSource source(in);
    return import_read(source, name, base, results, problem, dialect);
}
