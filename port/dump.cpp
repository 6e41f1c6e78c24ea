// Lines, fields and numbers of a port's dump: the shared lower half of the
// importers (port/import.cpp, port/steps.cpp).
#include "port/dump.h"

#include <cerrno>
#include <charconv>
#include <cstring>

std::string dump_joined(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (const std::string_view part : parts) out.append(part);
    return out;
}

std::string dump_visible(std::string_view text)
{
    constexpr size_t longest = 40;
    std::string out;
    for (size_t i = 0; i < text.size() && i < longest; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    if (text.size() > longest) out += "...";
    return out;
}

namespace {

// The bytes read from a file at a time.
constexpr size_t block_bytes = size_t{1} << 20;

}  // namespace

bool LineSource::fill(std::string& problem)
{
    if (end_) return false;
    // What is held of a line begun is moved to the block's start, the rest
    // of the block read after it.
    const size_t held = text_.size() - at_;
    if (block_.size() < block_bytes + dump_line_limit + 1) block_.resize(block_bytes + dump_line_limit + 1);
    if (held) std::memmove(block_.data(), text_.data() + at_, held);
    const size_t wanted = block_.size() - held;
    const size_t got = std::fread(block_.data() + held, 1, wanted, in_);
    if (got < wanted) {
        end_ = true;
        if (std::ferror(in_)) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
    }
    text_ = std::string_view(block_.data(), held + got);
    at_ = 0;
    return got > 0;
}

bool LineSource::next_view(std::string_view& text, bool& ended, std::string& problem)
{
    size_t stop = 0;
    for (;;) {
        const size_t left = text_.size() - at_;
        // A line end within the longest line and its end.
        const void* end = left ? std::memchr(text_.data() + at_, '\n', std::min(left, dump_line_limit + 1)) : nullptr;
        if (end) {
            stop = static_cast<size_t>(static_cast<const char*>(end) - text_.data());
            ended = true;
            break;
        }
        if (left > dump_line_limit) {
            problem = dump_joined({"the line is longer than ", std::to_string(dump_line_limit), " bytes"});
            fault_line_ = number_;
            return false;
        }
        if (!in_ || !fill(problem)) {
            if (!problem.empty()) return false;
            stop = text_.size();
            ended = false;
            break;
        }
    }
    if (stop == at_ && !ended) return false;
    text = text_.substr(at_, stop - at_);
    at_ = ended ? stop + 1 : stop;
    const uint64_t number = number_++;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (first_) {
        first_ = false;
        if (text.rfind("\xef\xbb\xbf", 0) == 0) {
            text.remove_prefix(3);
        } else if (text.rfind("\xff\xfe", 0) == 0 || text.rfind("\xfe\xff", 0) == 0) {
            problem = "the file is UTF-16 text; expected UTF-8 or ASCII";
            fault_line_ = number;
            return false;
        }
    }
    return true;
}

bool LineSource::next(DumpLine& line, std::string& problem)
{
    line.number = number_;
    std::string_view text;
    const bool got = next_view(text, line.ended, problem);
    line.text.assign(got ? text : std::string_view());
    return got;
}

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

bool comment_at(std::string_view line, size_t at)
{
    return line[at] == '#' || (line[at] == '/' && at + 1 < line.size() && line[at + 1] == '/');
}

}  // namespace

bool FieldSplitter::split(std::string_view line, std::vector<Field>& fields, std::string& problem, uint32_t& column)
{
    fields.clear();
    if (!split(line, views_, problem, column)) return false;
    for (const FieldView& v : views_) fields.push_back({std::string(v.text), v.column});
    return true;
}

bool FieldSplitter::split(std::string_view line, std::vector<FieldView>& fields, std::string& problem, uint32_t& column)
{
    fields.clear();
    unquoted_.clear();
    size_t first = 0;
    while (first < line.size() && blank(line[first])) ++first;
    if (first == line.size() || comment_at(line, first)) return true;
    if (separator_ == 0) {
        // The first line's separator, looked for outside quotes and before
        // any comment.
        bool quoted = false;
        char found = 0;
        for (size_t i = first; i < line.size() && !found; ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (quoted) continue;
            if (comment_at(line, i)) break;
            for (const char s : {',', ';', '\t'})
                if (line[i] == s && (!found || s == ',')) found = s;
        }
        separator_ = found ? found : ' ';
    }
    const bool blanks = separator_ == ' ';
    // Blanks round a field: spaces, and tabs unless tabs separate.
    auto padding = [&](char c) { return c == ' ' || (c == '\t' && separator_ != '\t'); };
    auto field_end = [&](size_t i) {
        return i == line.size() || comment_at(line, i) || (!blanks && line[i] == separator_) ||
               (blanks && blank(line[i]));
    };
    size_t at = first;
    for (;;) {
        while (at < line.size() && padding(line[at])) ++at;
        FieldView field;
        field.column = static_cast<uint32_t>(at + 1);
        if (at < line.size() && line[at] == '"') {
            const size_t open = at++;
            // The text between the quotes is the field unless a '""' is
            // in it; then the field is built in unquoted_, which holds all
            // of a line's such fields without moving (its capacity is the
            // line's length).
            size_t built = std::string::npos;
            for (;;) {
                if (at == line.size()) {
                    problem = "the quote opened here is not closed on this line";
                    column = static_cast<uint32_t>(open + 1);
                    return false;
                }
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        if (built == std::string::npos) {
                            unquoted_.reserve(line.size());
                            built = unquoted_.size();
                            unquoted_.append(line.substr(open + 1, at - open - 1));
                        }
                        unquoted_ += '"';
                        at += 2;
                        continue;
                    }
                    field.text = built == std::string::npos ? line.substr(open + 1, at - open - 1)
                                                            : std::string_view(unquoted_).substr(built);
                    ++at;
                    break;
                }
                if (built != std::string::npos) unquoted_ += line[at];
                ++at;
            }
            while (at < line.size() && padding(line[at]) && !field_end(at)) ++at;
            if (!field_end(at)) {
                problem =
                    dump_joined({"'", dump_visible(line.substr(at)), "' after a closing quote; expected a separator"});
                column = static_cast<uint32_t>(at + 1);
                return false;
            }
        } else {
            const size_t start = at;
            while (!field_end(at)) ++at;
            size_t end = at;
            while (end > start && padding(line[end - 1])) --end;
            field.text = line.substr(start, end - start);
        }
        fields.push_back(field);
        if (blanks) {
            while (at < line.size() && blank(line[at])) ++at;
            if (at == line.size() || comment_at(line, at)) return true;
        } else {
            if (at == line.size() || comment_at(line, at)) return true;
            ++at;  // the separator
        }
    }
}

std::string dump_fault_message(const std::string& name, const DumpFault& fault)
{
    const std::string line = fault.line ? dump_joined({":", std::to_string(fault.line)}) : "";
    const std::string column = fault.column ? dump_joined({":", std::to_string(fault.column)}) : "";
    return dump_joined({name, line, column, ": ", fault.what});
}

bool dump_next_fields(LineSource& source, FieldSplitter& splitter, DumpLine& line, std::vector<Field>& fields,
                      std::optional<DumpFault>& fault)
{
    std::string problem;
    while (source.next(line, problem)) {
        uint32_t column = 0;
        if (!splitter.split(line.text, fields, problem, column)) {
            fault = DumpFault{line.number, column, problem};
            return false;
        }
        if (!fields.empty()) return true;
    }
    if (!problem.empty()) fault = DumpFault{source.fault_line(), 0, problem};
    return false;
}

bool dump_name_matches(std::string_view name, std::string_view lower_case)
{
    if (name.size() != lower_case.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != lower_case[i]) return false;
    }
    return true;
}

std::optional<NumberText> dump_number_text(std::string_view field, std::string& why)
{
    NumberText n;
    std::string_view rest = field;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        n.sign = true;
        n.negative = rest.front() == '-';
        rest.remove_prefix(1);
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
            why = "has more than one sign";
            return std::nullopt;
        }
    }
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        n.prefixed = true;
        rest.remove_prefix(2);
    }
    if (rest.empty()) {
        why = "is not a whole number";
        return std::nullopt;
    }
    for (const char c : rest) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !letter) {
            why = "is not a whole number";
            return std::nullopt;
        }
        n.hex_digits = n.hex_digits || letter;
    }
    n.padded = !n.prefixed && rest.size() > 1 && rest[0] == '0';
    n.digits = rest;
    return n;
}

std::optional<uint64_t> dump_number_value(const NumberText& number, NumberBase base, std::string& why)
{
    const bool hex = base == NumberBase::hexadecimal;
    if (hex && number.sign) {
        why = "has a sign, in hexadecimal (two's complement values carry none)";
        return std::nullopt;
    }
    if (!hex && (number.prefixed || number.hex_digits)) {
        why = "is hexadecimal, in a file read as decimal";
        return std::nullopt;
    }
    std::string_view digits = number.digits;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (error != std::errc() || end != digits.data() + digits.size() || value > 0xffffffffu) {
        why = "is too large";
        return std::nullopt;
    }
    return value;
}

void DumpBaseVote::see(const NumberText& number, std::string_view text, uint32_t column, uint64_t line)
{
    if (decided_) return;
    const bool hexadecimal = number.prefixed || number.hex_digits;
    if (hexadecimal || number.sign) {
        decided_ = true;
        voted_ = hexadecimal ? NumberBase::hexadecimal : NumberBase::decimal;
        because_ = dump_joined({"'", dump_visible(text), "' on line ", std::to_string(line),
                                hexadecimal ? " is hexadecimal" : " has a sign"});
        return;
    }
    if (number.padded && !padded_)
        padded_ = DumpFault{line, column,
                            dump_joined({"'", dump_visible(text),
                                         "' could be decimal or hexadecimal, and no value of the file tells; "
                                         "expected --import-format=decimal or --import-format=hex"})};
}

NumberBase DumpBaseVote::base(NumberBase asked, std::optional<DumpFault>& fault) const
{
    if (asked != NumberBase::automatic) return asked;
    if (decided_) return voted_;
    if (padded_) fault = padded_;
    return NumberBase::decimal;
}

std::optional<uint16_t> dump_word(const NumberText& number, uint64_t value, DumpRange range, std::string& why)
{
    const bool negative = number.negative && value != 0;
    constexpr uint64_t modulus = uint64_t{cordic_default_word_max} + 1;
    if (negative ? !range.is_signed || value > modulus / 2 : value > range.largest) {
        why = dump_joined({"is outside ", range.is_signed ? std::to_string(cordic_default_value_min) : "0", " to ",
                           std::to_string(range.largest)});
        return std::nullopt;
    }
    return static_cast<uint16_t>(negative ? modulus - value : value);
}

std::optional<uint32_t> dump_pattern(const NumberText& number, uint64_t value, DumpWidth width, std::string& why)
{
    const bool negative = number.negative && value != 0;
    const uint64_t patterns = uint64_t{1} << width.bits;
    if (dump_outside(negative, value, width)) {
        why = width.is_signed
                  ? dump_joined({"is outside -", std::to_string(patterns / 2), " to ", std::to_string(patterns - 1)})
                  : dump_joined({"is outside 0 to ", std::to_string(width.largest)});
        return std::nullopt;
    }
    return static_cast<uint32_t>(negative ? patterns - value : value);
}
