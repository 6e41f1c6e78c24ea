// The HTML page of the report (html.h).
#include "report/html.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cordic/cordic.h"
#include "report/report.h"

namespace {

// The plot's axis in angles: its quarter-turn marks and its last angle.
constexpr int quarter_turn = static_cast<int>(cordic_default_quarter_turn);
constexpr int angle_max = static_cast<int>(cordic_default_angle_max);

// Text for HTML, whose attributes here are all in double quotes.
std::string escaped(const std::string& in)
{
    return report_markup_text(in, false);
}

// A cell holding a figure named by its JSON key.
std::string cell(const std::string& key, const std::string& text)
{
    return "<td data-json=\"" + key + "\">" + escaped(text) + "</td>";
}

std::string units(double fraction)
{
    return report_text("%.4f", fraction * report_units_per_value);
}

// One curve of the plot: `values` (one a angle, 65536 of them, NaN where
// not given) as the largest |value| of each of 1024 runs of 64 angles, its
// sign kept, in a 1000 by 240 box with `reach` units top and bottom.
std::string curve(const std::vector<double>& values, double reach, const char* colour)
{
    constexpr uint32_t runs = 1024;
    constexpr uint32_t run_angles = angle_count / runs;
    std::string points;
    for (uint32_t run = 0; run < runs; ++run) {
        double worst = 0;
        bool any = false;
        for (uint32_t a = run * run_angles; a < run * run_angles + run_angles; ++a) {
            if (std::isnan(values[a])) continue;
            if (!any || std::fabs(values[a]) > std::fabs(worst)) worst = values[a];
            any = true;
        }
        if (!any) continue;
        const double x = 40 + run * 950.0 / (runs - 1);
        const double y = 130 - std::clamp(worst / reach, -1.0, 1.0) * 110;
        points += report_text("%.1f,%.1f ", x, y);
    }
    return std::string("<polyline fill=\"none\" stroke=\"") + colour + "\" stroke-width=\"1\" points=\"" + points +
           "\"/>";
}

// A plot of sine (blue) and cosine (red) against the angle, with marks
// under the angles listed in `marks`.
std::string plot(const char* title, const std::vector<double>& sine, const std::vector<double>& cosine,
                 const std::vector<uint16_t>& marks)
{
    double reach = 1;
    for (const auto* v : {&sine, &cosine})
        for (const double x : *v)
            if (!std::isnan(x)) reach = std::max(reach, std::fabs(x));
    reach = std::ceil(reach);
    std::string svg = "<figure><figcaption>" + escaped(title) +
                      "</figcaption><svg width=\"1000\" height=\"260\" "
                      "viewBox=\"0 0 1000 260\" role=\"img\">";
    svg += "<rect x=\"40\" y=\"20\" width=\"950\" height=\"220\" fill=\"#fafafa\" stroke=\"#999\"/>";
    svg += "<line x1=\"40\" y1=\"130\" x2=\"990\" y2=\"130\" stroke=\"#bbb\"/>";
    svg += report_text("<text x=\"36\" y=\"26\" text-anchor=\"end\" font-size=\"11\">+%.0f</text>", reach);
    svg += report_text("<text x=\"36\" y=\"244\" text-anchor=\"end\" font-size=\"11\">-%.0f</text>", reach);
    // The quarter turns under the axis; the last angle, 65535, ends at the
    // right edge, so its label ends there too instead of running off it.
    for (int q = 0; q <= 4; ++q)
        svg += report_text("<text x=\"%.1f\" y=\"256\" text-anchor=\"%s\" font-size=\"11\">%d</text>",
                           40 + q * 950.0 / 4, q < 4 ? "middle" : "end", q < 4 ? q * quarter_turn : angle_max);
    for (const uint16_t a : marks)
        svg += report_text("<line x1=\"%.1f\" y1=\"236\" x2=\"%.1f\" y2=\"244\" stroke=\"#000\"/>",
                           40 + a * 950.0 / angle_max, 40 + a * 950.0 / angle_max);
    svg += curve(sine, reach, "#1f5fbf") + curve(cosine, reach, "#c0392b");
    return svg + "</svg></figure>\n";
}

std::string figures_rows(const std::string& key, const Analysis& a)
{
    std::string rows;
    for (const auto& [name, f] :
         {std::pair<const char*, const FunctionFigures&>{"sine", a.sine}, {"cosine", a.cosine}}) {
        const std::string k = key + "." + name;
        rows += "<tr><th>" + std::string(name) + "</th>" + cell(k + ".worst_error_units", units(f.worst)) +
                cell(k + ".worst_at_angle_units", std::to_string(f.worst_angle)) +
                cell(k + ".mean_abs_error_units", units(f.mean_abs)) + cell(k + ".rms_error_units", units(f.rms)) +
                "</tr>\n";
    }
    return rows;
}

const char* style =
    "body{font-family:sans-serif;margin:16px;max-width:1040px}"
    "#verdict{font-size:28px;font-weight:bold;padding:14px 18px;color:#fff;margin:0 0 10px}"
    ".pass{background:#1b7f3b}.fail{background:#b00020}"
    "table{border-collapse:collapse;margin:6px 0 14px}td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}"
    "th{background:#f0f0f0}.text{text-align:left}li{margin:3px 0}svg{max-width:100%;height:auto}";

}  // namespace

std::string html_page(const Report& r)
{
    const Verdict& v = r.verdict;
    const bool given = v.given();
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    page += "<title>cordic-report: " + std::string(given ? (v.passed() ? "pass" : "FAIL") : "figures") + "</title>";
    page += std::string("<style>") + style + "</style></head><body>\n";
    // The verdict first, where a screen shows it without scrolling.
    if (given) {
        page += std::string("<h1 id=\"verdict\" class=\"") + (v.passed() ? "pass" : "fail") +
                "\" data-json=\"verdict.passed\" data-value=\"" + (v.passed() ? "true" : "false") + "\">" +
                (v.passed() ? "PASS" : "FAIL") + ": verdict on " + routine_name(v.routine) + "</h1>\n";
        page +=
            "<table id=\"checks\"><tr><th class=\"text\">check</th><th>result</th><th class=\"text\">figure and "
            "limit</th><th class=\"text\">where</th></tr>\n";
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
        page += "<h1 id=\"verdict\">No check asked for: the engine's figures</h1>\n";
    }
    if (!v.diagnosis.empty()) {
        page += "<h2>Diagnosis</h2><ul id=\"diagnosis\">";
        for (const std::string& line : v.diagnosis) page += "<li>" + escaped(line) + "</li>";
        page += "</ul>\n";
    }
    if (r.import) {
        const ImportFigures& im = *r.import;
        const EngineAgreement& c = im.agreement;
        page += "<h2>Imported results: " + escaped(im.name) + "</h2>\n<p>equal to the engine bit for bit: " +
                std::string("<span data-json=\"import.equal_to_engine.count\">") + std::to_string(c.agree) +
                "</span> of <span data-json=\"import.angles.count\">" + std::to_string(c.compared) +
                "</span> angles</p>\n";
        if (!c.first_differences.empty()) {
            page +=
                "<table id=\"differing\"><tr><th>angle</th><th>dump line</th><th>engine sine</th><th>engine "
                "cosine</th><th>port sine</th><th>port cosine</th></tr>\n";
            for (size_t i = 0; i < c.first_differences.size(); ++i) {
                const DifferingAngle& d = c.first_differences[i];
                const std::string key = "import.first_differences." + std::to_string(i);
                const uint64_t line = im.results->line.empty() ? 0 : im.results->line[d.angle];
                page += "<tr>" + cell(key + ".angle_units", std::to_string(d.angle)) + "<td>" + std::to_string(line) +
                        "</td>" + cell(key + ".engine.sine_units", std::to_string(d.engine_sine)) +
                        cell(key + ".engine.cosine_units", std::to_string(d.engine_cosine)) +
                        cell(key + ".imported.sine_units", std::to_string(d.imported_sine)) +
                        cell(key + ".imported.cosine_units", std::to_string(d.imported_cosine)) + "</tr>\n";
            }
            page += "</table>\n";
        }
        page += "<h2>Figures over the angles given (units of " REPORT_UNIT_TEXT
                ")</h2>\n<table id=\"figures\"><tr><th></th>"
                "<th>worst |error|</th><th>at angle</th><th>mean |error|</th><th>RMS error</th></tr>\n";
        page += "<tr><th colspan=\"5\" style=\"text-align:left\">imported</th></tr>\n" +
                figures_rows("import.imported", im.imported);
        page += "<tr><th colspan=\"5\" style=\"text-align:left\">engine</th></tr>\n" +
                figures_rows("import.engine_on_the_same_angles", im.engine) + "</table>\n";
        // The port's difference from the engine, where a fault of a few
        // angles shows, then its error against the reference.
        PortDifference difference = report_port_difference(r);
        std::vector<double> es(angle_count, NAN), ec(angle_count, NAN);
        for (uint32_t a = 0; a < angle_count; ++a) {
            if (!im.results->given[a]) continue;
            es[a] = static_cast<double>(im.results->sine[a] - r.reference.sine[a] * report_units_per_value);
            ec[a] = static_cast<double>(im.results->cosine[a] - r.reference.cosine[a] * report_units_per_value);
        }
        std::vector<uint16_t>& marks = difference.differing;
        if (marks.size() > 2048) marks.resize(2048);
        page += plot("The port minus the engine, in units (sine blue, cosine red; ticks below: angles that differ)",
                     difference.sine, difference.cosine, marks);
        page += plot("The port's error against the reference, in units", es, ec, {});
        // The first differing angle step by step: the engine's registers,
        // and the port's results beside its end.
        if (!c.first_differences.empty()) {
            const DifferingAngle& d = c.first_differences.front();
            const Trace t = trace_rotation(d.angle);
            page += "<h2>Trace of angle " + std::to_string(d.angle) +
                    ", the first that differs</h2>\n<table id=\"trace\"><tr><th>step</th><th>turn</th><th>x</th>"
                    "<th>y</th><th>z</th></tr>\n";
            page +=
                report_text("<tr><td>start</td><td></td><td>%d</td><td>%d</td><td>%d</td></tr>\n", t.x0, t.y0, t.z0);
            for (size_t i = 0; i < t.steps.size(); ++i)
                page += report_text("<tr><td>%zu</td><td>%s</td><td>%d</td><td>%d</td><td>%d</td></tr>\n", i,
                                    report_turn_name(t.steps[i]), t.steps[i].x, t.steps[i].y, t.steps[i].z);
            page += report_text(
                "</table>\n<p>unfold: the engine gives sine %d, cosine %d; the port sine %d, cosine "
                "%d</p>\n",
                t.sine, t.cosine, d.imported_sine, d.imported_cosine);
        }
    }
    page += "<h2>The engine over the full turn (units of " REPORT_UNIT_TEXT
            ")</h2>\n<table><tr><th></th><th>worst |error|</th>"
            "<th>at angle</th><th>mean |error|</th><th>RMS error</th></tr>\n" +
            figures_rows("full_turn", r.full) + "</table>\n";
    std::vector<double> es(angle_count), ec(angle_count);
    for (uint32_t a = 0; a < angle_count; ++a) {
        es[a] = static_cast<double>(r.engine.sine[a] - r.reference.sine[a] * report_units_per_value);
        ec[a] = static_cast<double>(r.engine.cosine[a] - r.reference.cosine[a] * report_units_per_value);
    }
    page += plot("The engine's error against the reference, in units", es, ec, {});
    return page + "</body></html>\n";
}
