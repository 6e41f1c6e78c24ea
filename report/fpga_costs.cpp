// Reading the measured FPGA costs of members, strictly: a row that cannot
// be read is named by its line rather than left out, since a missing or
// shifted figure would put one member's cost beside another's.
#include "report/fpga_costs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

namespace {

// Cuts at each comma and knows no quoting, so "a,,b," is four fields, the second and the last
// empty, and an empty line is one empty field. The fields are views into the caller's text, which
// must stay unchanged while they are used.
std::vector<std::string_view> fields_of(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (size_t at = 0;;) {
        const size_t comma = line.find(',', at);
        fields.push_back(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) return fields;
        at = comma + 1;
    }
}

// The end is checked because from_chars stops at the first character it cannot use, so "12x" or
// "12 " would otherwise pass as 12. A leading '+' or space fails too, as does a number too large
// for long. "-3" is read, so callers test the range themselves.
bool read_whole(std::string_view text, long& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Works as read_whole does, with one test more: from_chars accepts "inf" and "nan" for a double,
// and isfinite turns them away.
bool read_number(std::string_view text, double& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

bool is_name(std::string_view text)
{
    if (text.empty()) return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

const char* fpga_costs_default_path()
{
    return CORDIC_FPGA_COSTS_FILE;
}

std::optional<std::string> fpga_costs_read(const std::string& path, FpgaCosts& costs)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read '" + path + "': " + std::strerror(errno);
    // Rows gather here and reach the caller's costs only after the whole file has been read, so a
    // failed read leaves costs as it was.
    FpgaCosts read;
    read.path = path;
    // The order counts: at[0] to at[6] are used by number below for these names.
    const char* const names[] = {"value_bits", "angle_bits", "steps", "module", "device", "logic_cells", "mhz_median"};
    constexpr size_t required = std::size(names);
    int at[required + 1];  // each name's field; the last is seeds (-1: none)
    size_t field_count = 0;
    bool header = false;
    std::vector<size_t> line_of;  // each row's line, for a second row of one member
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        // The file is opened in binary, so a CR LF line still holds its CR. It goes before the
        // empty test, or a blank line would be taken for a row.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string_view> fields = fields_of(line);
        if (!header) {
            // The last pass, i == required, looks for seeds, whose absence is allowed. The scan of
            // the fields does not stop at a match, so a repeated name is found.
            for (size_t i = 0; i <= required; ++i) {
                const std::string_view name = i < required ? names[i] : "seeds";
                at[i] = -1;
                for (size_t f = 0; f < fields.size(); ++f) {
                    if (fields[f] != name) continue;
                    if (at[i] >= 0) return where + "the header names '" + std::string(name) + "' twice";
                    at[i] = static_cast<int>(f);
                }
                if (i < required && at[i] < 0)
                    return where + "the header names no column '" + std::string(name) + "' (" + line + ")";
            }
            field_count = fields.size();
            header = true;
            continue;
        }
        // Equal counts make the indices in `at` valid for this row; without this test a short row
        // would be read past its end.
        if (fields.size() != field_count)
            return where + std::to_string(fields.size()) + " fields, but the header has " + std::to_string(field_count);
        FpgaCost row;
        long w = 0, p = 0, n = 0;
        CordicFormat format;
        // The upper limits are tested while the values are still long, so a huge number cannot
        // wrap into an acceptable int. The derived format is dropped; its status alone decides.
        if (!read_whole(fields[at[0]], w) || !read_whole(fields[at[1]], p) || !read_whole(fields[at[2]], n) ||
            w > CORDIC_FORMAT_MAX_BITS || p > CORDIC_FORMAT_MAX_BITS || n > CORDIC_FORMAT_MAX_STEPS ||
            cordic_format_derive(static_cast<int>(w), static_cast<int>(p), static_cast<int>(n), &format) !=
                CORDIC_FORMAT_OK)
            return where + "'" + std::string(fields[at[0]]) + "/" + std::string(fields[at[1]]) + "/" +
                   std::string(fields[at[2]]) + "' is not a member of the family (value bits/angle bits/steps)";
        row.value_bits = static_cast<int>(w);
        row.angle_bits = static_cast<int>(p);
        row.steps = static_cast<int>(n);
        row.module = fields[at[3]];
        row.device = fields[at[4]];
        if (!is_name(row.module) || !is_name(row.device))
            return where + "the module and the device need names of a-z, 0-9, '_' and '-', not '" + row.module +
                   "' and '" + row.device + "'";
        if (!read_whole(fields[at[5]], row.logic_cells) || row.logic_cells < 1)
            return where + "logic_cells needs a whole number of at least 1, not '" + std::string(fields[at[5]]) + "'";
        if (!read_number(fields[at[6]], row.mhz) || row.mhz <= 0)
            return where + "mhz_median needs a number above 0, not '" + std::string(fields[at[6]]) + "'";
        if (at[required] >= 0 && (!read_whole(fields[at[required]], row.seeds) || row.seeds < 1))
            return where + "seeds needs a whole number of at least 1, not '" + std::string(fields[at[required]]) + "'";
        // rows and line_of grow together at the end of the loop, so row i was read at line_of[i].
        for (size_t i = 0; i < read.rows.size(); ++i) {
            const FpgaCost& r = read.rows[i];
            if (r.value_bits == row.value_bits && r.angle_bits == row.angle_bits && r.steps == row.steps &&
                r.module == row.module && r.device == row.device)
                return where + "a second row for " + std::to_string(w) + "/" + std::to_string(p) + "/" +
                       std::to_string(n) + " " + row.module + " on " + row.device + " (the first at line " +
                       std::to_string(line_of[i]) + ")";
        }
        const std::pair<std::string, std::string> column{row.module, row.device};
        if (std::find(read.columns.begin(), read.columns.end(), column) == read.columns.end())
            read.columns.push_back(column);
        read.rows.push_back(row);
        line_of.push_back(number);
    }
    // getline ends the loop on a read error as it does at the end of the file; without this test a
    // file cut short by an error could pass as complete.
    if (in.bad()) return "cannot read '" + path + "': " + std::strerror(errno);
    if (!header) return path + ":1: no header line (value_bits,angle_bits,steps,module,device,...)";
    costs = std::move(read);
    return std::nullopt;
}

// Searches from the first row on; fpga_costs_read refuses a second row for the same key, so the
// first match is enough. The pointer leads into costs.rows and holds until that vector changes or
// goes away.
const FpgaCost* fpga_cost_of(const FpgaCosts& costs, const CordicFormat& format, const std::string& module,
                             const std::string& device)
{
    for (const FpgaCost& r : costs.rows)
        if (r.value_bits == format.value_bits && r.angle_bits == format.angle_bits && r.steps == format.steps &&
            r.module == module && r.device == device)
            return &r;
    return nullptr;
}
