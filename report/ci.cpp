// The CI forms of the verdict (ci.h).
#include "report/ci.h"

#include <cinttypes>

#include <nlohmann/json.hpp>

#include "report/report.h"
#include "report/verdict.h"

namespace {

// XML text: also ' as an entity, for attributes however they are quoted.
std::string xml_text(const std::string& in)
{
    // The true asks for the apostrophe entity as well, so the result may stand in an attribute or
    // in element text.
    return report_markup_text(in, true);
}

// A workflow command's message (% CR LF escaped) and a property's value
// (also ':' and ',').
std::string command_data(const std::string& in, bool property)
{
    // One pass over the input, so the % of an escape just written is never escaped again: "5%"
    // followed by a line feed becomes "5%25%0A".
    std::string out;
    for (const char c : in) {
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else if (property && c == ':')
            out += "%3A";
        else if (property && c == ',')
            out += "%2C";
        else
            out += c;
    }
    return out;
}

// The angle is given in every case; an empty file name or a line of 0 counts as not known and is
// left out.
std::string place_text(const CheckPlace& p)
{
    std::string text = "first at angle " + std::to_string(p.angle);
    if (!p.file.empty()) text += " in " + p.file;
    if (p.line) text += ", line " + std::to_string(p.line);
    return text;
}

// What a failure adds to its check's line: where, the first differing
// angles, the diagnosis.
std::string failure_details(const VerdictRecord& v, const VerdictCheck& c)
{
    // The place is the check's own, while the differing angles and the diagnosis belong to the
    // whole record, so each failed check repeats them.
    std::string text = c.line + "\n";
    if (c.place) text += place_text(*c.place) + "\n";
    if (!v.first_differing.empty()) {
        std::string list;
        for (const uint32_t a : v.first_differing) list += (list.empty() ? "" : ", ") + std::to_string(a);
        text += "the first angles that differ: " + list + "\n";
    }
    if (!v.diagnosis.empty()) {
        text += "diagnosis:\n";
        for (const std::string& line : v.diagnosis) text += "  " + line + "\n";
    }
    return text;
}

size_t failed_count(const VerdictRecord& v)
{
    size_t failed = 0;
    // The negated flag adds 1 for a failed check and 0 for a passed one.
    for (const VerdictCheck& c : v.checks) failed += !c.passed;
    return failed;
}

// The program as the forms name it: with another member, its --format.
std::string tool(const VerdictRecord& v)
{
    return v.member.empty() ? "cordic-report" : "cordic-report --format=" + v.member;
}

// FNV-1a, 64 bits: a fingerprint that is the same from run to run.
std::string fingerprint(const std::string& text)
{
    uint64_t h = 14695981039346656037ull;
    for (const char c : text) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed,
        // flipping the upper 56 bits of h as well, and the fingerprint would depend on the
        // platform.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return report_text("%016" PRIx64, h);
}

}  // namespace

std::string ci_junit(const VerdictRecord& v)
{
    const std::string suite = "verdict on " + v.routine + (v.member.empty() ? "" : ", format " + v.member);
    // Both elements carry the same counts, as the one suite holds every check.
    const std::string counts =
        report_text("tests=\"%zu\" failures=\"%zu\" errors=\"0\"", v.checks.size(), failed_count(v));
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string name = xml_text(tool(v));
    xml += "<testsuites name=\"" + name + "\" " + counts + ">\n";
    xml += "  <testsuite name=\"" + xml_text(suite) + "\" " + counts + " skipped=\"0\">\n";
    for (const VerdictCheck& c : v.checks) {
        xml += "    <testcase classname=\"" + name + "\" name=\"" + xml_text(c.name) + "\"";
        if (c.place && !c.place->file.empty()) xml += " file=\"" + xml_text(c.place->file) + "\"";
        if (c.place && c.place->line) xml += " line=\"" + std::to_string(c.place->line) + "\"";
        if (c.passed) {
            xml += ">\n      <system-out>" + xml_text(c.line) + "</system-out>\n    </testcase>\n";
            continue;
        }
        // The details go in the element's text because XML turns the line breaks of an attribute
        // into spaces.
        xml += ">\n      <failure type=\"check failed\" message=\"" + xml_text(c.line) + "\">" +
               xml_text(failure_details(v, c)) + "</failure>\n    </testcase>\n";
    }
    return xml + "  </testsuite>\n</testsuites>\n";
}

std::string ci_github_annotations(const VerdictRecord& v)
{
    std::string out;
    for (const VerdictCheck& c : v.checks) {
        // Failure is tested first, so passed_on_differences only chooses between the two kinds of
        // a passed check.
        const char* kind = !c.passed ? "error" : c.passed_on_differences ? "warning" : "notice";
        std::string properties;
        if (c.place && !c.place->file.empty()) properties += "file=" + command_data(c.place->file, true) + ",";
        if (c.place && c.place->line) properties += "line=" + std::to_string(c.place->line) + ",";
        // The title is always present and comes last, so the optional properties before it can
        // each end in a comma.
        properties += "title=" + command_data(tool(v) + ": " + c.name, true);
        // The details span several lines; command_data turns their breaks into %0A, which keeps
        // the command on one line.
        const std::string message = c.passed ? c.line : failure_details(v, c);
        out += std::string("::") + kind + " " + properties + "::" + command_data(message, false) + "\n";
    }
    return out;
}

std::string ci_gitlab_code_quality(const VerdictRecord& v)
{
    // Made an array explicitly, so that a verdict with no failed check gives [] and not null.
    nlohmann::ordered_json issues = nlohmann::ordered_json::array();
    for (const VerdictCheck& c : v.checks) {
        if (c.passed) continue;
        const std::string path = c.place && !c.place->file.empty() ? c.place->file : "cordic-report";
        const uint64_t line = c.place && c.place->line ? c.place->line : 1;
        std::string description = (v.member.empty() ? "" : tool(v) + ": ") + c.line;
        if (!v.diagnosis.empty()) description += "; diagnosis: " + v.diagnosis.front();
        // The fingerprint leaves out the description, so an issue keeps its identity when only its
        // figures change; a new path or line makes it another issue. The line feeds keep
        // neighbouring parts from running together.
        issues.push_back({{"description", description},
                          {"check_name", c.name},
                          {"fingerprint", fingerprint((v.member.empty() ? "" : v.member + "\n") + c.name + "\n" + path +
                                                      "\n" + std::to_string(line))},
                          {"severity", "major"},
                          {"location", {{"path", path}, {"lines", {{"begin", line}}}}}});
    }
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD, where the default
    // handler would throw.
    return issues.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
