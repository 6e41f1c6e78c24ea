// The plot of the error against the angle (plot.h): the spans of each
// pixel column's errors, the grid, the worst error marked, drawn by cairo to
// an SVG or PNG Output.
#include "report/plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cordic/cordic.h"
#include "report/member_report.h"
#include "report/report.h"
#include "support/output.h"

namespace {

constexpr double left = 80, right = 24, top = 48, bottom = 56;

struct Colour {
    double r, g, b;
};
constexpr Colour sine_colour{0.12, 0.37, 0.80};
constexpr Colour cosine_colour{0.90, 0.45, 0.05};
constexpr Colour bound_colour{0.80, 0.0, 0.0};

bool ends_with(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void text_at(cairo_t* cr, double x, double y, const char* text, double align)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_move_to(cr, x - extents.width * align, y);
    cairo_show_text(cr, text);
}

// For each pixel column, the smallest and largest error (in units) of the
// angles given that fall in it, for sine [0] and cosine [1]; a column with
// no angle given stays empty (low above high).
struct Spans {
    std::vector<double> low[2], high[2];
    double reach = 0;  // the largest |error|
    double worst = 0;  // the worst |error| as the analysis gives it, in units
};

// The spans of `angles` angles, `error(a, errors)` giving angle a's sine
// and cosine errors (in units) where `given(a)`.
template <class Given, class Error>
Spans spans_over(uint64_t angles, int columns, Given given, Error error)
{
    Spans spans;
    for (int f = 0; f < 2; ++f) {
        spans.low[f].assign(static_cast<size_t>(columns), 1e9);
        spans.high[f].assign(static_cast<size_t>(columns), -1e9);
    }
    for (uint64_t a = 0; a < angles; ++a) {
        if (!given(a)) continue;
        double errors[2];
        error(a, errors);
        const auto column = static_cast<size_t>(a * static_cast<uint64_t>(columns) / angles);
        for (int f = 0; f < 2; ++f) {
            spans.low[f][column] = std::min(spans.low[f][column], errors[f]);
            spans.high[f][column] = std::max(spans.high[f][column], errors[f]);
            spans.reach = std::max(spans.reach, std::fabs(errors[f]));
        }
    }
    return spans;
}

Spans spans_of(const Results& results, const Reference& reference, const Analysis& analysis, int columns)
{
    Spans spans = spans_over(
        angle_count, columns, [&](uint64_t a) { return results.given[a]; },
        [&](uint64_t a, double(&errors)[2]) {
            errors[0] = static_cast<double>(results.sine[a] - reference.sine[a] * report_units_per_value);
            errors[1] = static_cast<double>(results.cosine[a] - reference.cosine[a] * report_units_per_value);
        });
    spans.worst = std::max(analysis.sine.worst, analysis.cosine.worst) * report_units_per_value;
    return spans;
}

// The same spans of per-angle values in units (NaN where no angle is
// given): the port's difference from the engine.
Spans spans_of_values(const std::vector<double>& sine, const std::vector<double>& cosine, int columns)
{
    Spans spans = spans_over(
        angle_count, columns, [&](uint64_t a) { return !std::isnan(sine[a]); },
        [&](uint64_t a, double(&values)[2]) {
            values[0] = sine[a];
            values[1] = cosine[a];
        });
    spans.worst = spans.reach;
    return spans;
}

// The frame of the plot: the area inside the margins, and the vertical scale.
struct Frame {
    double width = plot_width - left - right;
    double height = plot_height - top - bottom;
    double y_reach = 2;  // units at the top edge (and, negated, the bottom)
    double y_of(double units) const { return top + height / 2 - units / y_reach * (height / 2); }
};

// Grid: every 45 degrees and every 2 units (every tenth of the reach when
// that is wide), with their labels.
void draw_grid(cairo_t* cr, const Frame& frame)
{
    cairo_set_line_width(cr, 1);
    cairo_set_font_size(cr, 12);
    for (int d = 0; d <= 360; d += 45) {
        const double x = left + frame.width * d / 360.0;
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x, top + frame.height);
        cairo_stroke(cr);
        char label[8];
        std::snprintf(label, sizeof label, "%d", d);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text_at(cr, x, top + frame.height + 18, label, 0.5);
    }
    const double step = std::max(2.0, std::ceil(frame.y_reach / 10 / 2) * 2);
    for (double u = -std::floor(frame.y_reach / step) * step; u <= frame.y_reach; u += step) {
        const double y = frame.y_of(u);
        const double grey = u == 0 ? 0.6 : 0.88;
        cairo_set_source_rgb(cr, grey, grey, grey);
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, left + frame.width, y);
        cairo_stroke(cr);
        char label[16];
        std::snprintf(label, sizeof label, "%+.0f", u);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text_at(cr, left - 8, y + 4, u == 0 ? "0" : label, 1.0);
    }
}

// The spans, cosine first so that the sine stays visible.
void draw_spans(cairo_t* cr, const Frame& frame, const Spans& spans)
{
    for (const int f : {1, 0}) {
        const Colour& colour = f == 0 ? sine_colour : cosine_colour;
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 0.75);
        for (size_t column = 0; column < spans.low[f].size(); ++column) {
            if (spans.low[f][column] > spans.high[f][column]) continue;
            const double x = left + static_cast<double>(column) + 0.5;
            cairo_move_to(cr, x, frame.y_of(spans.high[f][column]) - 0.5);
            cairo_line_to(cr, x, frame.y_of(spans.low[f][column]) + 0.5);
        }
        cairo_stroke(cr);
    }
}

// A bound, dashed at plus and minus, labelled at the right above the
// upper line.
void draw_worst(cairo_t* cr, const Frame& frame, double units, const Colour& colour, const std::string& label)
{
    const double dashes[] = {6, 4};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_set_line_width(cr, 1.5);
    for (const double u : {units, -units}) {
        cairo_move_to(cr, left, frame.y_of(u));
        cairo_line_to(cr, left + frame.width, frame.y_of(u));
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    text_at(cr, left + frame.width - 4, frame.y_of(units) - 6, label.c_str(), 1.0);
}

// Frame, titles and the legend of each series drawn.
void draw_titles(cairo_t* cr, const Frame& frame, const std::string& title,
                 const std::vector<std::pair<Colour, std::string>>& legend,
                 const char* axis = "error (units of " REPORT_UNIT_TEXT ")")
{
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, left, top, frame.width, frame.height);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 16);
    text_at(cr, plot_width / 2.0, 28, title.c_str(), 0.5);
    cairo_set_font_size(cr, 13);
    text_at(cr, left + frame.width / 2, plot_height - 14, "angle (degrees)", 0.5);
    cairo_save(cr);
    cairo_translate(cr, 22, top + frame.height / 2);
    cairo_rotate(cr, -M_PI / 2);
    text_at(cr, 0, 0, axis, 0.5);
    cairo_restore(cr);
    double legend_x = left + 12;
    for (const auto& [colour, name] : legend) {
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_rectangle(cr, legend_x, top + 10, 14, 10);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text_at(cr, legend_x + 20, top + 20, name.c_str(), 0.0);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, name.c_str(), &extents);
        legend_x += 20 + extents.x_advance + 24;
    }
}

// Draws the plot on `cr`: the engine's error against the reference; with
// an import, the port minus the engine (a fault of a few angles, invisible
// among the errors against the reference, stands out there), each
// differing angle ticked below the frame.
void draw(cairo_t* cr, const Report& report)
{
    Frame frame;
    const int columns = static_cast<int>(frame.width);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    char label[96];
    if (!report.import) {
        const Spans engine = spans_of(report.engine, report.reference, report.full, columns);
        frame.y_reach = std::ceil(engine.reach / 2) * 2 + 2;  // whole units, even, with room
        draw_grid(cr, frame);
        draw_spans(cr, frame, engine);
        std::snprintf(label, sizeof label, "worst |error| %.6f (%.2f units)", engine.worst / report_units_per_value,
                      engine.worst);
        draw_worst(cr, frame, engine.worst, bound_colour, label);
        draw_titles(cr, frame, "CORDIC sine and cosine: error against the angle (14 steps, all 65,536 angles)",
                    {{sine_colour, "sine"}, {cosine_colour, "cosine"}});
        return;
    }
    const PortDifference difference = report_port_difference(report);
    const Spans spans = spans_of_values(difference.sine, difference.cosine, columns);
    frame.y_reach = std::ceil(spans.reach / 2) * 2 + 2;
    draw_grid(cr, frame);
    draw_spans(cr, frame, spans);
    // A tick under the frame at each column holding a differing angle.
    cairo_set_source_rgb(cr, bound_colour.r, bound_colour.g, bound_colour.b);
    cairo_set_line_width(cr, 1);
    for (const uint16_t a : difference.differing) {
        const double x = left + static_cast<double>(a * static_cast<uint64_t>(columns) / angle_count) + 0.5;
        cairo_move_to(cr, x, top + frame.height + 2);
        cairo_line_to(cr, x, top + frame.height + 8);
    }
    cairo_stroke(cr);
    const EngineAgreement& agreement = report.import->agreement;
    std::snprintf(label, sizeof label, "%u of %u angles differ, by up to %.0f unit%s", agreement.differing(),
                  agreement.compared, spans.reach, spans.reach == 1 ? "" : "s");
    draw_worst(cr, frame, spans.reach, bound_colour, label);
    const std::string title = "Imported routine minus the 14-step engine (" + std::to_string(agreement.compared) +
                              " angles; ticks below: angles that differ)";
    draw_titles(cr, frame, title, {{sine_colour, "sine"}, {cosine_colour, "cosine"}},
                "port - engine (units of " REPORT_UNIT_TEXT ")");
}

// 16777216 as "16,777,216", as the titles write counts of angles.
std::string grouped(uint64_t n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The same plot of another member, in its units (1/one) over its 2^P
// angles: its error against its reference; with an import, the port minus
// the member, each differing angle's column ticked below the frame.
void draw_member(cairo_t* cr, const MemberReport& r)
{
    Frame frame;
    const int columns = static_cast<int>(frame.width);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    const CordicFormat& f = r.format;
    const std::string member = member_name(f);
    const std::string units = "units of 1/" + std::to_string(f.one);
    const auto one = static_cast<long double>(f.one);
    char label[96];
    if (!r.imported) {
        Spans spans = spans_over(
            f.turn, columns, [](uint64_t) { return true; },
            [&](uint64_t a, double(&errors)[2]) {
                long double rs, rc;
                r.reference.at(a, rs, rc);
                errors[0] = static_cast<double>(r.member.sine[a] - rs * one);
                errors[1] = static_cast<double>(r.member.cosine[a] - rc * one);
            });
        spans.worst = std::max(r.full.sine.worst_units, r.full.cosine.worst_units);
        frame.y_reach = std::ceil(spans.reach / 2) * 2 + 2;
        draw_grid(cr, frame);
        draw_spans(cr, frame, spans);
        std::snprintf(label, sizeof label, "worst |error| %.6f (%.2f units)", spans.worst / static_cast<double>(f.one),
                      spans.worst);
        draw_worst(cr, frame, spans.worst, bound_colour, label);
        draw_titles(cr, frame,
                    "CORDIC sine and cosine, format " + member + ": error against the angle (" +
                        std::to_string(f.steps) + " steps, all " + grouped(f.turn) + " angles)",
                    {{sine_colour, "sine"}, {cosine_colour, "cosine"}}, ("error (" + units + ")").c_str());
        return;
    }
    const MemberResults& port = *r.imported;
    std::vector<bool> ticked(static_cast<size_t>(columns), false);
    const Spans spans = spans_over(
        f.turn, columns, [&](uint64_t a) { return port.given[a]; },
        [&](uint64_t a, double(&differences)[2]) {
            differences[0] = static_cast<double>(int64_t{port.sine[a]} - r.member.sine[a]);
            differences[1] = static_cast<double>(int64_t{port.cosine[a]} - r.member.cosine[a]);
            if (differences[0] != 0 || differences[1] != 0) ticked[a * static_cast<uint64_t>(columns) / f.turn] = true;
        });
    frame.y_reach = std::ceil(spans.reach / 2) * 2 + 2;
    draw_grid(cr, frame);
    draw_spans(cr, frame, spans);
    cairo_set_source_rgb(cr, bound_colour.r, bound_colour.g, bound_colour.b);
    cairo_set_line_width(cr, 1);
    for (size_t column = 0; column < ticked.size(); ++column) {
        if (!ticked[column]) continue;
        const double x = left + static_cast<double>(column) + 0.5;
        cairo_move_to(cr, x, top + frame.height + 2);
        cairo_line_to(cr, x, top + frame.height + 8);
    }
    cairo_stroke(cr);
    std::snprintf(label, sizeof label, "%llu of %llu angles differ, by up to %.0f unit%s",
                  static_cast<unsigned long long>(r.agreement.differing),
                  static_cast<unsigned long long>(r.agreement.compared), spans.reach, spans.reach == 1 ? "" : "s");
    draw_worst(cr, frame, spans.reach, bound_colour, label);
    draw_titles(cr, frame,
                "Imported routine minus the member " + member + " (" + grouped(r.agreement.compared) +
                    " angles; ticks below: angles that differ)",
                {{sine_colour, "sine"}, {cosine_colour, "cosine"}}, ("port - member (" + units + ")").c_str());
}

// Cairo's writer: into the Output, which keeps the reason of a failure.
cairo_status_t write_to_output(void* closure, const unsigned char* data, unsigned int length)
{
    Output& out = *static_cast<Output*>(closure);
    out.write(data, length);
    return out.ok() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool plot_path_ok(const std::string& path)
{
    return ends_with(path, ".svg") || ends_with(path, ".png");
}

bool plot_write(const Report& report, const std::string& path, Output& out, std::string& problem)
{
    return plot_write_drawing(path, out, problem, [&](cairo_t* cr) { draw(cr, report); });
}

bool plot_write_member(const MemberReport& report, const std::string& path, Output& out, std::string& problem)
{
    return plot_write_drawing(path, out, problem, [&](cairo_t* cr) { draw_member(cr, report); });
}

bool plot_write_drawing(const std::string& path, Output& out, std::string& problem,
                        const std::function<void(cairo_t*)>& draw_it)
{
    if (!plot_path_ok(path)) {
        problem = "the plot file must end in .svg or .png: " + path;
        return false;
    }
    const bool svg = ends_with(path, ".svg");
    cairo_surface_t* surface = svg ? cairo_svg_surface_create_for_stream(write_to_output, &out, plot_width, plot_height)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, plot_width, plot_height);
    // The SVG's size in pixels, as the PNG's and the man page's.
    if (svg) cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    draw_it(cr);
    cairo_destroy(cr);
    cairo_status_t status =
        svg ? CAIRO_STATUS_SUCCESS : cairo_surface_write_to_png_stream(surface, write_to_output, &out);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (!out.ok()) {
        problem = out.problem();
        return false;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        problem = "cannot draw " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}
