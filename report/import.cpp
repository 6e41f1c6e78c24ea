#include "report/import.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> fields_of(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        fields.push_back(trimmed(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// A header name, without the double quotes a spreadsheet may put round it.
std::string_view unquoted(std::string_view name)
{
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return trimmed(name.substr(1, name.size() - 2));
    return name;
}

// A whole decimal number with an optional sign, nothing else in the field.
bool whole_number(std::string_view text, long& value)
{
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The next line of `in` without its newline; false at the end of the input
// or on a read error.  A line longer than the limit is cut there, with
// `too_long` set.
bool next_line(std::FILE* in, std::string& line, bool& too_long)
{
    line.clear();
    too_long = false;
    int c;
    while ((c = std::getc(in)) != EOF) {
        if (c == '\n') return true;
        if (line.size() == import_line_limit) {
            too_long = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    return !line.empty() && !std::ferror(in);
}

}  // namespace

bool read_import(std::FILE* in, const std::string& name, Results& results, std::string& problem)
{
    results = empty_results();
    std::vector<uint32_t> line_of(angle_count, 0);  // where each angle was given
    const char* wanted[3] = {"angle", "sine", "cosine"};
    size_t column[3] = {0, 0, 0};
    bool have_header = false;
    size_t needed_fields = 0;
    uint32_t line_number = 0;
    std::string line;
    auto fault = [&](const std::string& what) {
        problem = name + ":" + std::to_string(line_number) + ": " + what;
        return false;
    };
    bool too_long = false;
    while (next_line(in, line, too_long)) {
        ++line_number;
        if (too_long) return fault("the line is longer than " + std::to_string(import_line_limit) + " characters");
        if (trimmed(line).empty()) continue;
        const std::vector<std::string_view> fields = fields_of(line);
        if (!have_header) {
            for (int w = 0; w < 3; ++w) {
                bool found = false;
                for (size_t f = 0; f < fields.size(); ++f) {
                    if (unquoted(fields[f]) != wanted[w]) continue;
                    if (found) return fault(std::string("the header names the column '") + wanted[w] + "' twice");
                    found = true;
                    column[w] = f;
                }
                if (!found) return fault(std::string("the header has no column '") + wanted[w] + "'");
                needed_fields = std::max(needed_fields, column[w] + 1);
            }
            have_header = true;
            continue;
        }
        if (fields.size() < needed_fields)
            return fault("the row has " + std::to_string(fields.size()) + " fields, the header " +
                         std::to_string(needed_fields) + " or more");
        long values[3];
        for (int w = 0; w < 3; ++w) {
            const std::string_view field = fields[column[w]];
            if (!whole_number(field, values[w]))
                return fault(std::string(wanted[w]) + " '" + std::string(field) + "' is not a whole number");
        }
        if (values[0] < 0 || values[0] >= static_cast<long>(angle_count))
            return fault("angle " + std::to_string(values[0]) + " is outside 0 to 65535");
        for (int w = 1; w < 3; ++w) {
            if (values[w] < std::numeric_limits<int16_t>::min() || values[w] > std::numeric_limits<int16_t>::max())
                return fault(std::string(wanted[w]) + " " + std::to_string(values[w]) + " is outside -32768 to 32767");
        }
        const auto angle = static_cast<size_t>(values[0]);
        if (results.given[angle])
            return fault("angle " + std::to_string(angle) + " is given twice (first on line " +
                         std::to_string(line_of[angle]) + ")");
        results.given[angle] = true;
        results.sine[angle] = static_cast<int16_t>(values[1]);
        results.cosine[angle] = static_cast<int16_t>(values[2]);
        line_of[angle] = line_number;
        ++results.count;
    }
    if (std::ferror(in)) {
        problem = name + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    ++line_number;
    if (!have_header) return fault("no header: expected a line naming the columns angle, sine and cosine");
    if (results.count == 0) return fault("no results after the header");
    return true;
}
