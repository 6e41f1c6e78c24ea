// The text of a port's dump as simulators, firmware loggers and spreadsheets
// write it: lines (a byte-order mark, CR LF, comment lines, a line cut
// short at the end), fields (comma, semicolon, tab or blank separated,
// quoted or not) and whole numbers (decimal with one sign at most, or
// hexadecimal with or without 0x).  Shared by the import of a port's results
// and of its per-step values; messages quote what they found with control
// bytes made visible.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cordic/cordic_format.h"

// How the numbers of a dump are written.  automatic: told from the file
// itself (see dump_base_rule); the others as the user says.
enum class NumberBase { automatic, decimal, hexadecimal };

// The parts one after the other: messages are built with it rather than
// with operator+ on temporaries (which GCC 12 warns about falsely at -O3).
std::string dump_joined(std::initializer_list<std::string_view> parts);

// `text` quoted for a message: printable ASCII as it is, every other byte
// (control bytes, NUL, ESC, bytes above 127) as \xNN, and at most 40 bytes
// of it, then "...".
std::string dump_visible(std::string_view text);

// One line of the input, without its line end (LF or CR LF).
struct DumpLine {
    std::string text;
    uint64_t number = 0;  // 1 for the first line
    bool ended = true;    // false: the input stopped before this line's end
};

// Longest line read, in bytes.
inline constexpr size_t dump_line_limit = 4096;

// The lines of a file or of a text in memory.  A UTF-8 byte-order mark at
// the start is dropped; a UTF-16 one is refused.  Lines are counted in 64
// bits from `first_number`.  A file is read a large block at a time (a pipe
// or standard input as well), holding no more than one block and one line.
class LineSource {
public:
    explicit LineSource(std::FILE* in, uint64_t first_number = 1) : in_(in), number_(first_number) {}
    explicit LineSource(std::string_view text, uint64_t first_number = 1) : text_(text), number_(first_number) {}

    // The next line; false at the end of the input, or on a fault with
    // `problem` set (what is wrong, "cannot be read: reason" for a read
    // error) and fault_line() the line's number (0 for a read error).
    bool next(DumpLine& line, std::string& problem);
    // The same without a copy: `text` stays valid until the next call, and
    // the line's number is next_number() as it was before the call.
    bool next_view(std::string_view& text, bool& ended, std::string& problem);
    uint64_t fault_line() const { return fault_line_; }

    // The number the next line would have.
    uint64_t next_number() const { return number_; }

private:
    // More of the file after what is held from `begin_` on; false at its
    // end or on a read error (`problem` set).
    bool fill(std::string& problem);
    std::FILE* in_ = nullptr;
    std::string_view text_;  // a text in memory, or the block of the file held
    size_t at_ = 0;
    std::vector<char> block_;  // the file's bytes held: [at_, text_.size()) of text_ not read yet
    bool end_ = false;         // the file has no more bytes
    uint64_t number_;
    uint64_t fault_line_ = 0;
    bool first_ = true;
};

// A field of a line: its text (unquoted, blanks round it removed) and the
// column of its first byte, counted in bytes from 1.
struct Field {
    std::string text;
    uint32_t column = 0;
};
// The same as a view, valid until the line or the next split changes.
struct FieldView {
    std::string_view text;
    uint32_t column = 0;
};

// Splits lines into fields.  The separator is the first of ',' ';' and tab
// that the first line split holds outside quotes, else runs of blanks; it
// then holds for the whole input.  A line whose first non-blank bytes are
// '#' or '//' is a comment, and so is the rest of a line from a '#' or '//'
// outside quotes; a comment or blank line has no fields.  A field may be
// quoted with '"' ('""' inside stands for one).
class FieldSplitter {
public:
    // False on a fault, with `problem` set and `column` where it is.
    bool split(std::string_view line, std::vector<Field>& fields, std::string& problem, uint32_t& column);
    // The same as views into `line` (or, for a quoted field with '""' in
    // it, into the splitter), valid until the next split.
    bool split(std::string_view line, std::vector<FieldView>& fields, std::string& problem, uint32_t& column);

    // The separator decided: 0 before the first line with fields, ' ' for
    // runs of blanks.
    char separator() const { return separator_; }

private:
    char separator_ = 0;    // 0: not decided yet; ' ': runs of blanks
    std::string unquoted_;  // the quoted fields that '""' changes, for the views
    std::vector<FieldView> views_;
};

// Where a fault of a dump is and what it is: line 0 for a fault of the
// file (it cannot be read), column 0 for one of the whole line.
struct DumpFault {
    uint64_t line = 0;
    uint32_t column = 0;
    std::string what;
};

// "NAME:LINE:COLUMN: what", leaving out a line or column of 0.
std::string dump_fault_message(const std::string& name, const DumpFault& fault);

// The next line that has fields (blank and comment lines are passed over),
// split into `fields`; false at the end of the input, or on a fault with
// `fault` set.
bool dump_next_fields(LineSource& source, FieldSplitter& splitter, DumpLine& line, std::vector<Field>& fields,
                      std::optional<DumpFault>& fault);

// Whether a header's name is `lower_case`, whatever the case it is written in.
bool dump_name_matches(std::string_view name, std::string_view lower_case);

// A whole number as written in a field: an optional sign (one at most), an
// optional 0x, then digits.  The number's base is not decided here.
struct NumberText {
    bool negative = false;
    bool sign = false;        // a '+' or '-' was written
    bool prefixed = false;    // 0x or 0X
    bool hex_digits = false;  // a digit a to f (either case)
    bool padded = false;      // more than one digit, the first a 0 (as fixed-width dumps write)
    std::string_view digits;
};
// The number's parts, or why the field is not a whole number.
std::optional<NumberText> dump_number_text(std::string_view field, std::string& why);

// The rule by which NumberBase::automatic tells the base from the file: a
// value with 0x or a digit a to f makes the file hexadecimal; a sign makes
// it decimal; the first value that is either decides; a file with neither is
// decimal, unless a value is zero-padded (0123, as fixed-width hexadecimal
// dumps write), and then the file could be either and is refused.
inline constexpr const char* dump_base_rule =
    "values with 0x or a digit a-f make the file hexadecimal, a sign makes it decimal; "
    "plain digits are decimal unless zero-padded (0123), which could be either";

// dump_base_rule applied to a dump's values, seen in file order.
class DumpBaseVote {
public:
    // One value of the file, the field it was written in and its line.
    void see(const NumberText& number, const Field& field, uint64_t line)
    {
        see(number, field.text, field.column, line);
    }
    void see(const NumberText& number, std::string_view text, uint32_t column, uint64_t line);

    // Whether a value has decided the base (later values change nothing).
    bool decided() const { return decided_; }

    // The base for the whole file: `asked` unless automatic, else the vote,
    // else decimal.  For a file that only a zero-padded value could tell,
    // also sets `fault` (at the first such value; expected the base given).
    NumberBase base(NumberBase asked, std::optional<DumpFault>& fault) const;

    // Why the file was read in the base it was, for messages: "'0x1f' on
    // line 3 is hexadecimal", "'-7' on line 2 has a sign"; empty when no
    // value decided.
    const std::string& because() const { return because_; }

private:
    bool decided_ = false;
    NumberBase voted_ = NumberBase::decimal;
    std::string because_;
    std::optional<DumpFault> padded_;  // the first zero-padded value, as the fault it would be
};

// The value of `number` in `base` (decimal or hexadecimal), or why not: a
// sign on a hexadecimal value, a digit a to f or 0x on a decimal one.  At
// most 2^32 - 1; larger values are reported as too large.
std::optional<uint64_t> dump_number_value(const NumberText& number, NumberBase base, std::string& why);

// The values a register of a dump may take.  A signed register is 16-bit
// two's complement, written either way: -32768 to 32767, or as the pattern
// itself, 0 to 65535 (above 32767 negative: 65535 is -1).  Any other is 0
// to `largest` (an angle, a quadrant, a direction bit).
struct DumpRange {
    bool is_signed = true;
    uint32_t largest = cordic_default_word_max;
};

// `value` (read from `number`, whose sign it carries) as the 16-bit pattern
// the register holds, or why not: "is outside -32768 to 65535", "is outside
// 0 to 3".
std::optional<uint16_t> dump_word(const NumberText& number, uint64_t value, DumpRange range, std::string& why);

// The same for a register of any width: a signed one is `bits`-bit two's
// complement written either way (-2^(bits-1) to 2^bits - 1), an unsigned
// one 0 to `largest`.
struct DumpWidth {
    bool is_signed = true;
    int bits = cordic_default_value_bits;        // a signed register's width, 1 to 32
    uint32_t largest = cordic_default_word_max;  // an unsigned one's largest value
};
std::optional<uint32_t> dump_pattern(const NumberText& number, uint64_t value, DumpWidth width, std::string& why);

// Whether a value read (with its sign) is outside what a register of the
// width holds.
inline bool dump_outside(bool negative, uint64_t value, DumpWidth width)
{
    const uint64_t patterns = uint64_t{1} << width.bits;
    if (!width.is_signed) return negative || value > width.largest;
    return negative ? value > patterns / 2 : value > patterns - 1;
}

// A number read at once from `at` where it is plain: decimal digits (with
// one sign) in a decimal file, hexadecimal digits (with or without 0x) in a
// hexadecimal one, eight digits at most, within the width.  Returns where
// the digits stop (the caller checks that the field ends there), or null
// where anything else is there, which dump_number_text, dump_number_value
// and dump_pattern then say.
inline const char* dump_plain_scan(const char* at, const char* end, bool hexadecimal, DumpWidth width,
                                   uint32_t& pattern)
{
    bool negative = false;
    if (!hexadecimal && at != end && (*at == '-' || *at == '+')) {
        negative = *at == '-';
        ++at;
    } else if (hexadecimal && end - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
        at += 2;
    }
    const char* const first = at;
    uint64_t value = 0;
    for (; at != end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        unsigned digit = c - unsigned{'0'};
        if (hexadecimal && digit > 9) {
            const unsigned letter = (c | 0x20u) - unsigned{'a'};
            digit = letter < 6 ? letter + 10 : 16;
        }
        if (digit >= (hexadecimal ? 16u : 10u)) break;
        value = value * (hexadecimal ? 16 : 10) + digit;
        if (at - first == 8) return nullptr;  // longer than eight digits: left to the careful reading
    }
    if (at == first) return nullptr;
    negative = negative && value != 0;
    if (dump_outside(negative, value, width)) return nullptr;
    pattern = static_cast<uint32_t>(negative ? (uint64_t{1} << width.bits) - value : value);
    return at;
}

// The same for a whole field.
inline std::optional<uint32_t> dump_plain_pattern(std::string_view field, bool hexadecimal, DumpWidth width)
{
    uint32_t pattern = 0;
    const char* const end = field.data() + field.size();
    if (dump_plain_scan(field.data(), end, hexadecimal, width, pattern) != end) return std::nullopt;
    return pattern;
}
