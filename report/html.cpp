// The HTML page of the report (html.h).  The default member's report and
// another member's are each turned into one description of the page (what
// it shows, in the member's units and on its turn), which one writer lays
// out, so the two pages are the same page.
#include "report/html.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "cordic/cordic.h"
#include "report/member_report.h"
#include "report/report.h"

namespace {

// One function's figures as the page shows them, in units of the member.
struct FigureRow {
    double worst = 0;
    uint64_t worst_angle = 0;
    double mean_abs = 0;
    double rms = 0;
};
struct FigurePair {
    FigureRow sine, cosine;
};

// A curve's value at each angle of the turn, NaN where none is given.
using Values = std::function<double(uint64_t angle)>;

// A differing angle: the routine's own results (the engine's or the
// member's) and the port's, and the dump's line (0: not known).
struct DifferingRow {
    uint64_t angle = 0;
    uint64_t line = 0;
    int32_t own_sine = 0, own_cosine = 0, port_sine = 0, port_cosine = 0;
};

// turn is a borrowed pointer and must point to text that outlives the making of the page, such as
// the literals "ccw" and "cw" of a member's trace.
struct TraceRow {
    const char* turn;
    int32_t x, y, z;
};
struct TraceRows {
    uint64_t angle = 0;
    int32_t x0 = 0, y0 = 0, z0 = 0;
    std::vector<TraceRow> steps;
    int32_t sine = 0, cosine = 0;            // the routine's own results
    int32_t port_sine = 0, port_cosine = 0;  // the port's at the same angle
};

// The functions in here refer to the report and to locals of the page's builder, so a PageImport
// is good only while those live; import_section reads it before the builder returns.
struct PageImport {
    std::string name;
    uint64_t equal = 0, compared = 0;
    std::vector<DifferingRow> differing;  // the first, as the JSON lists them
    FigurePair imported, own;             // over the angles given
    Values difference_sine, difference_cosine;
    std::vector<uint64_t> marks;  // angles that differ, at most 2048
    Values error_sine, error_cosine;
    std::optional<TraceRows> trace;  // of the first differing angle
};

// The page of one member's report.
struct Page {
    // Both builders fill Page by position, so a new or moved field needs the same change in
    // html_page and html_member_page.
    VerdictRecord verdict;
    std::string tool;  // "cordic-report", or with --format=W/P/N for another member
    const char* own;   // the routine the port is compared with: "engine" or "member", as the JSON keys name it
    std::string unit;  // "1/16384" for the default member: a unit is 1/one
    uint64_t turn = 0;
    std::optional<PageImport> import;
    FigurePair full;
    Values full_error_sine, full_error_cosine;
};

// Text for HTML, whose attributes here are all in double quotes.
std::string escaped(const std::string& in)
{
    return report_markup_text(in, false);
}

// A cell holding a figure named by its JSON key.
std::string cell(const std::string& key, const std::string& text)
{
    // The text is escaped but the key is not: keys must be made of plain names, dots and indices,
    // as they are here.
    return "<td data-json=\"" + key + "\">" + escaped(text) + "</td>";
}

// The signed value of largest size of each of (at most) 1024 runs of
// angles of the turn; none for a run with no angle given.
std::vector<std::optional<double>> run_worst(const Values& values, uint64_t turn)
{
    // For a turn of 65536 there are 1024 runs of 64 angles, so run 5 covers 320 to 383. A turn
    // below 1024 gives one angle a run.
    const uint64_t runs = std::min<uint64_t>(1024, turn), length = turn / runs;
    std::vector<std::optional<double>> worst(runs);
    for (uint64_t run = 0; run < runs; ++run)
        for (uint64_t a = run * length; a < run * length + length; ++a) {
            const double value = values(a);
            // A NaN must be skipped before the comparison: stored as a run's first value it would
            // stay, since nothing compares greater than NaN.
            if (std::isnan(value)) continue;
            // The sign is kept while sizes are compared; of two equal sizes the earlier angle's
            // value stays. For 0.5, -2, 2 the run gives -2.
            if (!worst[run] || std::fabs(value) > std::fabs(*worst[run])) worst[run] = value;
        }
    return worst;
}

// One curve of the plot, the runs' values in a 1000 by 240 box with `reach`
// units top and bottom.
std::string curve(const std::vector<std::optional<double>>& runs, double reach, const char* colour)
{
    // A run with no value adds no point, so the line joins its neighbours straight across the gap.
    std::string points;
    for (size_t run = 0; run < runs.size(); ++run) {
        if (!runs[run]) continue;
        // x goes from 40 for the first run to 990 for the last. The division by size() - 1 needs
        // at least two runs.
        const double x = 40 + static_cast<double>(run) * 950.0 / static_cast<double>(runs.size() - 1);
        // SVG's y grows downwards: +reach lies at 20, zero at 130 and -reach at 240. With reach 2,
        // a value of 1 gives 130 - 0.5 * 110 = 75.
        const double y = 130 - std::clamp(*runs[run] / reach, -1.0, 1.0) * 110;
        points += report_text("%.1f,%.1f ", x, y);
    }
    return std::string("<polyline fill=\"none\" stroke=\"") + colour + "\" stroke-width=\"1\" points=\"" + points +
           "\"/>";
}

// A plot of sine (blue) and cosine (red) against the angle over the turn,
// with marks under the angles listed in `marks`.
std::string plot(const char* title, uint64_t turn, const Values& sine, const Values& cosine,
                 const std::vector<uint64_t>& marks)
{
    const std::vector<std::optional<double>> s = run_worst(sine, turn), c = run_worst(cosine, turn);
    // One scale serves both curves, so they can be compared. Starting from 1 keeps a plot of all
    // zeros from dividing by zero, and rounding up, 2.3 to 3, makes the axis labels exact whole
    // numbers.
    double reach = 1;
    for (const auto* runs : {&s, &c})
        for (const std::optional<double>& x : *runs)
            if (x) reach = std::max(reach, std::fabs(*x));
    reach = std::ceil(reach);
    std::string svg = "<figure><figcaption>" + escaped(title) +
                      "</figcaption><svg width=\"1000\" height=\"260\" "
                      "viewBox=\"0 0 1000 260\" role=\"img\">";
    svg += "<rect x=\"40\" y=\"20\" width=\"950\" height=\"220\" fill=\"#fafafa\" stroke=\"#999\"/>";
    svg += "<line x1=\"40\" y1=\"130\" x2=\"990\" y2=\"130\" stroke=\"#bbb\"/>";
    svg += report_text("<text x=\"36\" y=\"26\" text-anchor=\"end\" font-size=\"11\">+%.0f</text>", reach);
    svg += report_text("<text x=\"36\" y=\"244\" text-anchor=\"end\" font-size=\"11\">-%.0f</text>", reach);
    // The quarter turns under the axis; the last angle ends at the right
    // edge, so its label ends there too instead of running off it.
    for (uint64_t q = 0; q <= 4; ++q)
        svg += report_text("<text x=\"%.1f\" y=\"256\" text-anchor=\"%s\" font-size=\"11\">%" PRIu64 "</text>",
                           40 + static_cast<double>(q) * 950.0 / 4, q < 4 ? "middle" : "end",
                           q < 4 ? q * (turn / 4) : turn - 1);
    // Dividing by turn - 1 puts angle 0 at x 40 and the last angle at 990, the ends that curve
    // uses for its first and last run.
    const double last = static_cast<double>(turn - 1);
    for (const uint64_t a : marks)
        svg += report_text("<line x1=\"%.1f\" y1=\"236\" x2=\"%.1f\" y2=\"244\" stroke=\"#000\"/>",
                           40 + static_cast<double>(a) * 950.0 / last, 40 + static_cast<double>(a) * 950.0 / last);
    svg += curve(s, reach, "#1f5fbf") + curve(c, reach, "#c0392b");
    return svg + "</svg></figure>\n";
}

// key is the path of the figures in the JSON summary: "full_turn" gives
// "full_turn.sine.worst_error_units", which figures_json writes. A key renamed there must be
// renamed here.
std::string figures_rows(const std::string& key, const FigurePair& a)
{
    std::string rows;
    for (const auto& [name, f] : {std::pair<const char*, const FigureRow&>{"sine", a.sine}, {"cosine", a.cosine}}) {
        const std::string k = key + "." + name;
        rows += "<tr><th>" + std::string(name) + "</th>" +
                cell(k + ".worst_error_units", report_text("%.4f", f.worst)) +
                cell(k + ".worst_at_angle_units", std::to_string(f.worst_angle)) +
                cell(k + ".mean_abs_error_units", report_text("%.4f", f.mean_abs)) +
                cell(k + ".rms_error_units", report_text("%.4f", f.rms)) + "</tr>\n";
    }
    return rows;
}

const char* style =
    "body{font-family:sans-serif;margin:16px;max-width:1040px}"
    "#verdict{font-size:28px;font-weight:bold;padding:14px 18px;color:#fff;margin:0 0 10px}"
    ".pass{background:#1b7f3b}.fail{background:#b00020}"
    "table{border-collapse:collapse;margin:6px 0 14px}td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}"
    "th{background:#f0f0f0}.text{text-align:left}li{margin:3px 0}svg{max-width:100%;height:auto}";

// `own` serves both as a word in the text and as a part of the JSON keys: "engine" gives
// import.equal_to_engine.count and import.engine_on_the_same_angles.
std::string import_section(const Page& p, const PageImport& im)
{
    const std::string own = p.own;
    std::string page = "<h2>Imported results: " + escaped(im.name) + "</h2>\n<p>equal to the " + own +
                       " bit for bit: " + "<span data-json=\"import.equal_to_" + own + ".count\">" +
                       std::to_string(im.equal) + "</span> of <span data-json=\"import.angles.count\">" +
                       std::to_string(im.compared) + "</span> angles</p>\n";
    if (!im.differing.empty()) {
        page += "<table id=\"differing\"><tr><th>angle</th><th>dump line</th><th>" + own + " sine</th><th>" + own +
                " cosine</th><th>port sine</th><th>port cosine</th></tr>\n";
        for (size_t i = 0; i < im.differing.size(); ++i) {
            const DifferingRow& d = im.differing[i];
            // The index i is the entry's place in the JSON's first_differences, so both lists must
            // keep the same order. The dump line below has no key, as import_json does not write
            // it.
            const std::string key = "import.first_differences." + std::to_string(i);
            page += "<tr>" + cell(key + ".angle_units", std::to_string(d.angle)) + "<td>" + std::to_string(d.line) +
                    "</td>" + cell(key + "." + own + ".sine_units", std::to_string(d.own_sine)) +
                    cell(key + "." + own + ".cosine_units", std::to_string(d.own_cosine)) +
                    cell(key + ".imported.sine_units", std::to_string(d.port_sine)) +
                    cell(key + ".imported.cosine_units", std::to_string(d.port_cosine)) + "</tr>\n";
        }
        page += "</table>\n";
    }
    page += "<h2>Figures over the angles given (units of " + p.unit +
            ")</h2>\n<table id=\"figures\"><tr><th></th>"
            "<th>worst |error|</th><th>at angle</th><th>mean |error|</th><th>RMS error</th></tr>\n";
    // Both blocks cover just the angles the import gives, so the port and the routine are compared
    // on equal terms even when the dump holds a part of the turn.
    page += "<tr><th colspan=\"5\" style=\"text-align:left\">imported</th></tr>\n" +
            figures_rows("import.imported", im.imported);
    page += "<tr><th colspan=\"5\" style=\"text-align:left\">" + own + "</th></tr>\n" +
            figures_rows("import." + own + "_on_the_same_angles", im.own) + "</table>\n";
    // The port's difference from the routine, where a fault of a few
    // angles shows, then its error against the reference.
    const std::string difference_title =
        "The port minus the " + own + ", in units (sine blue, cosine red; ticks below: angles that differ)";
    // Each plot picks its own reach, so small differences are not flattened by larger errors in
    // the next plot, and heights in the two cannot be compared directly.
    page += plot(difference_title.c_str(), p.turn, im.difference_sine, im.difference_cosine, im.marks);
    page += plot("The port's error against the reference, in units", p.turn, im.error_sine, im.error_cosine, {});
    // The first differing angle step by step: the routine's registers, and
    // the port's results beside its end.
    if (im.trace) {
        const TraceRows& t = *im.trace;
        page += "<h2>Trace of angle " + std::to_string(t.angle) +
                ", the first that differs</h2>\n<table id=\"trace\"><tr><th>step</th><th>turn</th><th>x</th>"
                "<th>y</th><th>z</th></tr>\n";
        page += report_text("<tr><td>start</td><td></td><td>%d</td><td>%d</td><td>%d</td></tr>\n", t.x0, t.y0, t.z0);
        for (size_t i = 0; i < t.steps.size(); ++i)
            page += report_text("<tr><td>%zu</td><td>%s</td><td>%d</td><td>%d</td><td>%d</td></tr>\n", i,
                                t.steps[i].turn, t.steps[i].x, t.steps[i].y, t.steps[i].z);
        page += report_text("</table>\n<p>unfold: the %s gives sine %d, cosine %d; the port sine %d, cosine %d</p>\n",
                            p.own, t.sine, t.cosine, t.port_sine, t.port_cosine);
    }
    return page;
}

// Lays out the finished description and calls the plot functions held in it, so whatever they
// refer to must still be alive here. The checks, the diagnosis and the import drop out when there
// are none.
std::string page_text(const Page& p)
{
    const VerdictRecord& v = p.verdict;
    const std::string own = p.own;
    const std::string member = v.member.empty() ? "" : ", format " + v.member;
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    page += "<title>" + escaped(p.tool) + ": " + (v.given ? (v.passed ? "pass" : "FAIL") : "figures") + "</title>";
    page += std::string("<style>") + style + "</style></head><body>\n";
    // The verdict first, where a screen shows it without scrolling.
    if (v.given) {
        // data-value carries "true" or "false" as the JSON does, because the visible PASS or FAIL
        // is not the JSON's value.
        page += std::string("<h1 id=\"verdict\" class=\"") + (v.passed ? "pass" : "fail") +
                "\" data-json=\"verdict.passed\" data-value=\"" + (v.passed ? "true" : "false") + "\">" +
                (v.passed ? "PASS" : "FAIL") + ": verdict on " + escaped(v.routine + member) + "</h1>\n";
        page +=
            "<table id=\"checks\"><tr><th class=\"text\">check</th><th>result</th><th class=\"text\">figure and "
            "limit</th><th class=\"text\">where</th></tr>\n";
        // Checks are keyed by position, so verdict_record has to list them in the order of
        // verdict_json for verdict.checks.0 to mean the same check in both.
        for (size_t i = 0; i < v.checks.size(); ++i) {
            const VerdictCheck& c = v.checks[i];
            std::string where;
            if (c.place) {
                where = "angle " + std::to_string(c.place->angle);
                if (!c.place->file.empty()) where += ", " + c.place->file;
                if (c.place->line) where += " line " + std::to_string(c.place->line);
            }
            const std::string key = "verdict.checks." + std::to_string(i);
            page += "<tr><td class=\"text\" data-json=\"" + key + ".name\">" + escaped(c.name) +
                    "</td><td data-json=\"" + key + ".passed\" data-value=\"" + (c.passed ? "true" : "false") + "\">" +
                    (c.passed ? "pass" : "FAIL") + "</td><td class=\"text\">" + escaped(c.line) +
                    "</td><td class=\"text\">" + escaped(where) + "</td></tr>\n";
        }
        page += "</table>\n";
    } else {
        page += "<h1 id=\"verdict\">No check asked for: the " + own + "'s figures" + escaped(member) + "</h1>\n";
    }
    if (!v.diagnosis.empty()) {
        page += "<h2>Diagnosis</h2><ul id=\"diagnosis\">";
        for (const std::string& line : v.diagnosis) page += "<li>" + escaped(line) + "</li>";
        page += "</ul>\n";
    }
    if (p.import) page += import_section(p, *p.import);
    page += "<h2>The " + own + " over the full turn (units of " + p.unit +
            ")</h2>\n<table><tr><th></th><th>worst |error|</th>"
            "<th>at angle</th><th>mean |error|</th><th>RMS error</th></tr>\n" +
            figures_rows("full_turn", p.full) + "</table>\n";
    const std::string error_title = "The " + own + "'s error against the reference, in units";
    page += plot(error_title.c_str(), p.turn, p.full_error_sine, p.full_error_cosine, {});
    return page + "</body></html>\n";
}

// The analysis holds errors as fractions of 1, so they are scaled to units here: with units of
// 1/16384, 0.0001 becomes 1.6384. The angle is already in units of the turn and is not scaled.
FigurePair figures_of(const Analysis& a)
{
    auto row = [](const FunctionFigures& f) {
        return FigureRow{f.worst * report_units_per_value, f.worst_angle, f.mean_abs * report_units_per_value,
                         f.rms * report_units_per_value};
    };
    return {row(a.sine), row(a.cosine)};
}

// A member's figures are already in its own units, so they are taken over as they stand; the
// factor used above belongs to the default member.
FigurePair figures_of(const MemberAnalysis& a)
{
    auto row = [](const MemberFunctionFigures& f) {
        return FigureRow{f.worst_units, f.worst_angle, f.mean_abs_units, f.rms_units};
    };
    return {row(a.sine), row(a.cosine)};
}

}  // namespace

std::string html_page(const Report& r)
{
    Page p{
        verdict_record(r.verdict), "cordic-report", "engine", REPORT_UNIT_TEXT, angle_count, std::nullopt, {}, {}, {}};
    p.full = figures_of(r.full);
    // Signed, routine minus reference, so a positive value means that the engine's result is too
    // high. The reference is a fraction of 1 and is scaled to units first.
    p.full_error_sine = [&r](uint64_t a) {
        return static_cast<double>(r.engine.sine[a] - r.reference.sine[a] * report_units_per_value);
    };
    p.full_error_cosine = [&r](uint64_t a) {
        return static_cast<double>(r.engine.cosine[a] - r.reference.cosine[a] * report_units_per_value);
    };
    // Declared outside the block because the functions stored in the page refer to it and run
    // later, in page_text; inside the block they would be left with a dead object.
    PortDifference difference;
    if (r.import) {
        const ImportFigures& im = *r.import;
        const EngineAgreement& c = im.agreement;
        PageImport in;
        in.name = im.name;
        in.equal = c.agree;
        in.compared = c.compared;
        // results->line may be empty, when no line numbers are known; then 0 is given instead of
        // reading past the end of the vector.
        for (const DifferingAngle& d : c.first_differences)
            in.differing.push_back({d.angle, im.results->line.empty() ? 0 : im.results->line[d.angle], d.engine_sine,
                                    d.engine_cosine, d.imported_sine, d.imported_cosine});
        in.imported = figures_of(im.imported);
        in.own = figures_of(im.engine);
        difference = report_port_difference(r);
        in.difference_sine = [&difference](uint64_t a) { return difference.sine[a]; };
        in.difference_cosine = [&difference](uint64_t a) { return difference.cosine[a]; };
        // At most 2048 marks, taken from the front of the list, bound the page's size when a port
        // differs nearly everywhere.
        for (size_t i = 0; i < difference.differing.size() && i < 2048; ++i)
            in.marks.push_back(difference.differing[i]);
        const Results& port = *im.results;
        // NAN marks an angle the port did not give; run_worst passes over it, so it is neither
        // drawn nor taken for an error of zero.
        in.error_sine = [&r, &port](uint64_t a) {
            return port.given[a] ? static_cast<double>(port.sine[a] - r.reference.sine[a] * report_units_per_value)
                                 : NAN;
        };
        in.error_cosine = [&r, &port](uint64_t a) {
            return port.given[a] ? static_cast<double>(port.cosine[a] - r.reference.cosine[a] * report_units_per_value)
                                 : NAN;
        };
        // The trace is the engine's own, worked out afresh for that angle; the port's part in it
        // is its sine and cosine, taken from the comparison.
        if (!c.first_differences.empty()) {
            const DifferingAngle& d = c.first_differences.front();
            const Trace t = trace_rotation(d.angle);
            TraceRows rows{d.angle, t.x0, t.y0, t.z0, {}, t.sine, t.cosine, d.imported_sine, d.imported_cosine};
            for (const TraceStep& s : t.steps) rows.steps.push_back({report_turn_name(s), s.x, s.y, s.z});
            in.trace = rows;
        }
        p.import = std::move(in);
    }
    return page_text(p);
}

std::string html_member_page(const MemberReport& r)
{
    const CordicFormat& f = r.format;
    // The products and differences below are taken in long double and rounded to double once, at
    // the end, as the error is the small remainder of two nearly equal numbers.
    const auto one = static_cast<long double>(f.one);
    Page p{member_verdict_record(r),
           "cordic-report --format=" + member_name(f),
           "member",
           "1/" + std::to_string(f.one),
           f.turn,
           std::nullopt,
           figures_of(r.full),
           {},
           {}};
    // The reference's value at an angle, by the member's own unfold.
    auto reference = [&r](uint64_t a, bool sine) {
        long double s, c;
        r.reference.at(a, s, c);
        return sine ? s : c;
    };
    p.full_error_sine = [&](uint64_t a) { return static_cast<double>(r.member.sine[a] - reference(a, true) * one); };
    p.full_error_cosine = [&](uint64_t a) {
        return static_cast<double>(r.member.cosine[a] - reference(a, false) * one);
    };
    if (r.imported) {
        const MemberResults& port = *r.imported;
        const MemberAgreement& a = r.agreement;
        PageImport in;
        in.name = r.import_name;
        // The agreement counts the differing angles, so the equal ones are what remains: 65536
        // compared and 3 differing leave 65533.
        in.equal = a.compared - a.differing;
        in.compared = a.compared;
        for (const uint64_t angle : a.first_differing)
            in.differing.push_back({angle, port.line.empty() ? 0 : port.line[angle], r.member.sine[angle],
                                    r.member.cosine[angle], port.sine[angle], port.cosine[angle]});
        in.imported = figures_of(r.imported_figures);
        in.own = figures_of(r.member_figures);
        auto difference = [&r, &port](uint64_t angle, bool sine) {
            // The cast is needed because NAN is a float, and the returns of a lambda with a
            // deduced type must agree.
            if (!port.given[angle]) return static_cast<double>(NAN);
            // Widened to 64 bits before the subtraction, since two int32 values of opposite sign
            // can differ by more than an int32 holds: 2000000000 less -2000000000 is 4000000000.
            return sine ? static_cast<double>(int64_t{port.sine[angle]} - r.member.sine[angle])
                        : static_cast<double>(int64_t{port.cosine[angle]} - r.member.cosine[angle]);
        };
        // The lambda `difference` ends with this block while page_text calls the stored function
        // later, so it is captured by copy and not by reference.
        in.difference_sine = [difference](uint64_t angle) { return difference(angle, true); };
        in.difference_cosine = [difference](uint64_t angle) { return difference(angle, false); };
        // The scan runs upwards and stops at 2048 marks, so with more differing angles than that
        // the ticks cover the low end of the turn alone.
        for (uint64_t angle = 0; angle < f.turn && in.marks.size() < 2048; ++angle)
            if (port.given[angle] &&
                (port.sine[angle] != r.member.sine[angle] || port.cosine[angle] != r.member.cosine[angle]))
                in.marks.push_back(angle);
        in.error_sine = [&](uint64_t angle) {
            return port.given[angle] ? static_cast<double>(port.sine[angle] - reference(angle, true) * one) : NAN;
        };
        in.error_cosine = [&](uint64_t angle) {
            return port.given[angle] ? static_cast<double>(port.cosine[angle] - reference(angle, false) * one) : NAN;
        };
        if (!a.first_differing.empty()) {
            const uint64_t angle = a.first_differing.front();
            const MemberTrace t = member_trace(f, static_cast<uint32_t>(angle));
            TraceRows rows{angle, t.x0, t.y0, t.z0, {}, t.sine, t.cosine, port.sine[angle], port.cosine[angle]};
            for (const MemberStep& s : t.steps)
                rows.steps.push_back({s.counter_clockwise ? "ccw" : "cw", s.x, s.y, s.z});
            in.trace = rows;
        }
        p.import = std::move(in);
    }
    return page_text(p);
}
