// libFuzzer target over the import of a port's results, with two oracles.
//
// Raw: the input's bytes are a dump as they stand.  The reader must not
// crash, and what it says of a refused file must hold no control byte (a
// file's ESC or NUL is shown as \xNN, never echoed).
//
// Built: the input's first bytes choose a dialect (layout, number base,
// separator, quoting, byte-order mark, line ends, comments, header case) and
// a set of angles, some of whose values are changed, and maybe one fault
// (two signs, an angle given twice, the last line cut short, a control byte
// in a field); the rest of the input is the random source.  The file is
// written from those choices, so the oracle knows what it holds: without a
// fault the reader must accept it in the layout and base written and give
// exactly the values written, so that it says "equal to the engine" only
// where no value was changed; with a fault it must refuse the file, naming
// the line of the fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "port/import.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "import_fuzz: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

void check(bool holds, const char* what, const std::string& detail = "")
{
    if (!holds) fail(what, detail);
}

void check_message(const std::string& problem)
{
    for (const char c : problem)
        check(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f,
              "a message holds a byte that is not printable ASCII", problem);
}

// Bytes of the input taken one at a time; zeros once they run out.
class Source {
public:
    Source(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned below(unsigned n) { return n ? byte() % n : 0; }
    unsigned word() { return byte() | byte() << 8; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

enum class Written { decimal, unsigned16, hex_plain, hex_0x };
enum class Fault { none, two_signs, angle_twice, cut_short, control_byte, count };

struct Choice {
    ImportLayout layout;
    Written written;
    char separator;  // ',' ';' '\t' ' '
    bool quoted, bom, crlf, comments, upper_case;
    Fault fault;
};

std::string number(int value, const Choice& c, bool angle)
{
    const unsigned bits = static_cast<uint16_t>(value);
    char text[32];
    switch (c.written) {
        case Written::decimal:
            std::snprintf(text, sizeof text, "%d", value);
            break;
        case Written::unsigned16:
            std::snprintf(text, sizeof text, "%u", angle ? static_cast<unsigned>(value) : bits);
            break;
        case Written::hex_plain:
            std::snprintf(text, sizeof text, "%04x", bits);
            break;
        case Written::hex_0x:
            std::snprintf(text, sizeof text, "0x%x", bits);
            break;
    }
    std::string field = text;
    return c.quoted ? "\"" + field + "\"" : field;
}

void fuzz_built(Source& in)
{
    Choice c{};
    c.layout = static_cast<ImportLayout>(in.below(4));
    c.written = static_cast<Written>(in.below(4));
    const char separators[] = {',', ';', '\t', ' '};
    c.separator = separators[in.below(4)];
    const unsigned flags = in.byte();
    c.quoted = flags & 1;
    c.bom = flags & 2;
    c.crlf = flags & 4;
    c.comments = flags & 8;
    c.upper_case = flags & 16;
    c.fault = static_cast<Fault>(in.below(static_cast<unsigned>(Fault::count)));
    if (c.layout == ImportLayout::packed) c.quoted = false;
    const bool in_order = c.layout == ImportLayout::pairs || c.layout == ImportLayout::packed;
    if (c.fault == Fault::angle_twice && in_order) c.fault = Fault::none;
    if (c.fault == Fault::two_signs && c.written != Written::decimal) c.fault = Fault::none;
    if (c.layout == ImportLayout::packed && (c.fault == Fault::two_signs || c.fault == Fault::control_byte))
        c.fault = Fault::none;

    const unsigned count = 1 + in.below(64);
    const unsigned first = in_order ? 0 : in.word();
    const unsigned step = in_order ? 1 : 1 + in.below(1024);
    const std::string end = c.crlf ? "\r\n" : "\n";
    std::string text = c.bom ? "\xef\xbb\xbf" : "";
    uint64_t line = 1;
    auto put_line = [&](const std::string& s) {
        text += s + end;
        ++line;
    };
    if (c.comments) put_line(in.below(2) ? "# a port's dump" : "// 0x00000000");
    if (c.layout == ImportLayout::header) {
        const char* names[2][3] = {{"angle", "sine", "cosine"}, {"ANGLE", "Sin", "COS"}};
        std::string header;
        for (int i = 0; i < 3; ++i) {
            if (i) header += c.separator;
            header += c.quoted ? std::string("\"") + names[c.upper_case][i] + "\"" : names[c.upper_case][i];
        }
        put_line(header);
    }
    struct Expected {
        uint16_t angle;
        int16_t sine, cosine;
    };
    std::vector<Expected> written;
    std::vector<bool> seen(angle_count, false);
    uint64_t fault_line = 0;
    const unsigned fault_row = in.below(count);
    for (unsigned k = 0; k < count; ++k) {
        const auto angle = static_cast<uint16_t>(first + k * step);
        if (seen[angle]) break;  // the angles wrapped round the turn
        seen[angle] = true;
        int16_t s, co;
        cordic_sin_cos(angle, s, co);
        if (in.below(8) == 0) s = static_cast<int16_t>(s + static_cast<int>(in.below(7)) - 3);  // a changed value
        written.push_back({angle, s, co});
        if (c.comments && in.below(8) == 0) put_line(in.below(2) ? "#" : "   // note");
        std::string row;
        if (c.layout == ImportLayout::packed) {
            char word[16];
            std::snprintf(word, sizeof word, c.written == Written::hex_0x ? "0x%04x%04x" : "%04x%04x",
                          static_cast<unsigned>(static_cast<uint16_t>(s)),
                          static_cast<unsigned>(static_cast<uint16_t>(co)));
            row = word;
        } else {
            std::vector<std::string> fields;
            if (!in_order) fields.push_back(number(angle, c, true));
            fields.push_back(number(s, c, false));
            fields.push_back(number(co, c, false));
            if (k == fault_row && c.fault == Fault::two_signs) fields[fields.size() - 1] = "+-1";
            if (k == fault_row && c.fault == Fault::control_byte) fields[fields.size() - 1] = "\"1\x1b[2J\"";
            for (size_t f = 0; f < fields.size(); ++f) {
                if (f) row += c.separator;
                row += fields[f];
            }
        }
        if (k == fault_row && (c.fault == Fault::two_signs || c.fault == Fault::control_byte)) fault_line = line;
        put_line(row);
        if (k == fault_row && c.fault == Fault::angle_twice) {
            fault_line = line;
            put_line(row);
        }
    }
    // A headerless file of one row cut short is a file of another layout
    // (three values less one are a pair): only a longer file is cut.
    if (c.fault == Fault::cut_short && c.layout != ImportLayout::header && written.size() < 2) c.fault = Fault::none;
    if (c.fault == Fault::cut_short) {
        // The last row loses its line end and its last field's last byte
        // (a packed word a digit, a row its last value and separator).
        text.resize(text.size() - end.size());
        const size_t last_separator = text.find_last_of(c.separator);
        const size_t line_start = text.find_last_of('\n') + 1;
        if (c.layout == ImportLayout::packed || last_separator == std::string::npos || last_separator < line_start)
            text.pop_back();
        else
            text.resize(last_separator);
        fault_line = line - 1;
    }

    const NumberBase base = c.written == Written::hex_plain ? NumberBase::hexadecimal : NumberBase::automatic;
    LineSource source(text);
    Results results;
    std::string problem;
    ImportDialect dialect;
    const bool read = import_read(source, "dump", base, results, problem, &dialect);
    check_message(problem);
    if (c.fault != Fault::none) {
        check(!read, "a faulty dump was read", text.substr(0, 400));
        const std::string where = "dump:" + std::to_string(fault_line) + ":";
        const std::string at_end = "dump:" + std::to_string(fault_line);
        check(problem.rfind(where, 0) == 0 || problem.rfind(at_end + ": ", 0) == 0,
              "the fault is named at another line", problem + " (expected line " + std::to_string(fault_line) + ")");
        return;
    }
    check(read, "a well-formed dump was refused", problem + "\n" + text.substr(0, 400));
    check(dialect.layout == c.layout, "the dump was read in another layout");
    const bool hex =
        c.layout == ImportLayout::packed || c.written == Written::hex_plain || c.written == Written::hex_0x;
    check((dialect.base == NumberBase::hexadecimal) == hex, "the dump was read in another base");
    check(results.count == written.size(), "another number of angles was read");
    bool all_equal_to_engine = true;
    for (const Expected& e : written) {
        check(results.given[e.angle], "a written angle was not read", std::to_string(e.angle));
        check(results.sine[e.angle] == e.sine && results.cosine[e.angle] == e.cosine, "a value was read wrong",
              std::to_string(e.angle));
        int16_t s, co;
        cordic_sin_cos(e.angle, s, co);
        all_equal_to_engine = all_equal_to_engine && s == e.sine && co == e.cosine;
    }
    // What the verdict's first check sees: every angle read (the count
    // matches, so they are the angles written) equal to the engine's only
    // when the file's numbers are.
    bool reads_as_engine = true;
    for (const Expected& e : written) {
        int16_t s, co;
        cordic_sin_cos(e.angle, s, co);
        reads_as_engine = reads_as_engine && s == results.sine[e.angle] && co == results.cosine[e.angle];
    }
    check(reads_as_engine == all_equal_to_engine, "the import passes a file whose numbers differ from the engine");
}

void fuzz_raw(const uint8_t* data, size_t size)
{
    LineSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    Results results;
    std::string problem;
    if (!import_read(source, "raw", NumberBase::automatic, results, problem)) {
        check(!problem.empty(), "a refusal without a message");
        check_message(problem);
        return;
    }
    check(results.count > 0 && results.count <= angle_count, "a dump was read with no angle or too many");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    cordic_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_raw(data, size);
    Source source(data, size);
    fuzz_built(source);
    return 0;
}
