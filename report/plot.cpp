// The plot of the error against the angle (plot.h): the spans of each
// pixel column's errors, the grid, the worst error marked, drawn by cairo to
// an SVG or PNG Output.
#include "report/plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cordic/cordic.h"
#include "report/report.h"
#include "support/output.h"

namespace {

constexpr double left = 80, right = 24, top = 48, bottom = 56;

struct Colour {
    double r, g, b;
};
constexpr Colour sine_colour{0.12, 0.37, 0.80};
constexpr Colour cosine_colour{0.90, 0.45, 0.05};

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

// Draws the plot on `cr`: for each pixel column, the span from the smallest
// to the largest error of the angles that fall in it, for each function.
void draw(cairo_t* cr, const Report& report)
{
    const double width = plot_width - left - right;
    const double height = plot_height - top - bottom;
    const int columns = static_cast<int>(width);

    std::vector<double> low[2], high[2];
    // The bound marked is the worst error of the run, over both functions.
    const double bound = std::max(report.full.sine.worst, report.full.cosine.worst);
    const double bound_units = bound * 16384;
    double reach = bound_units;
    for (int f = 0; f < 2; ++f) {
        low[f].assign(columns, 1e9);
        high[f].assign(columns, -1e9);
    }
    for (uint32_t a = 0; a < angle_count; ++a) {
        const int16_t s = report.engine.sine[a];
        const int16_t c = report.engine.cosine[a];
        const double errors[2] = {static_cast<double>(s - report.reference.sine[a] * 16384),
                                  static_cast<double>(c - report.reference.cosine[a] * 16384)};
        const int column = static_cast<int>(a * static_cast<uint64_t>(columns) / angle_count);
        for (int f = 0; f < 2; ++f) {
            low[f][column] = std::min(low[f][column], errors[f]);
            high[f][column] = std::max(high[f][column], errors[f]);
            reach = std::max(reach, std::fabs(errors[f]));
        }
    }
    const double y_reach = std::ceil(reach / 2) * 2 + 2;  // whole units, even, with room
    auto y_of = [&](double units) { return top + height / 2 - units / y_reach * (height / 2); };

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // Grid: every 45 degrees and every 2 units.
    cairo_set_line_width(cr, 1);
    cairo_set_font_size(cr, 12);
    for (int d = 0; d <= 360; d += 45) {
        const double x = left + width * d / 360.0;
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x, top + height);
        cairo_stroke(cr);
        char label[8];
        std::snprintf(label, sizeof label, "%d", d);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text_at(cr, x, top + height + 18, label, 0.5);
    }
    for (double u = -y_reach; u <= y_reach; u += 2) {
        const double y = y_of(u);
        cairo_set_source_rgb(cr, u == 0 ? 0.6 : 0.88, u == 0 ? 0.6 : 0.88, u == 0 ? 0.6 : 0.88);
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, left + width, y);
        cairo_stroke(cr);
        char label[8];
        std::snprintf(label, sizeof label, "%+.0f", u);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text_at(cr, left - 8, y + 4, u == 0 ? "0" : label, 1.0);
    }

    // The two functions, cosine first so that the sine stays visible.
    for (const int f : {1, 0}) {
        const Colour& colour = f == 0 ? sine_colour : cosine_colour;
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 0.75);
        for (int column = 0; column < columns; ++column) {
            const double x = left + column + 0.5;
            cairo_move_to(cr, x, y_of(high[f][column]) - 0.5);
            cairo_line_to(cr, x, y_of(low[f][column]) + 0.5);
        }
        cairo_stroke(cr);
    }

    // The bound.
    const double dashes[] = {6, 4};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_source_rgb(cr, 0.80, 0.0, 0.0);
    cairo_set_line_width(cr, 1.5);
    for (const double u : {bound_units, -bound_units}) {
        cairo_move_to(cr, left, y_of(u));
        cairo_line_to(cr, left + width, y_of(u));
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    char bound_label[64];
    std::snprintf(bound_label, sizeof bound_label, "worst |error| %.6f (%.2f units)", bound, bound_units);
    text_at(cr, left + width - 4, y_of(bound_units) - 6, bound_label, 1.0);

    // Frame, titles, legend.
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, left, top, width, height);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 16);
    text_at(cr, plot_width / 2.0, 28, "CORDIC sine and cosine: error against the angle (14 steps, all 65,536 angles)",
            0.5);
    cairo_set_font_size(cr, 13);
    text_at(cr, left + width / 2, plot_height - 14, "angle (degrees)", 0.5);
    cairo_save(cr);
    cairo_translate(cr, 22, top + height / 2);
    cairo_rotate(cr, -M_PI / 2);
    text_at(cr, 0, 0, "error (units of 1/16384)", 0.5);
    cairo_restore(cr);
    double legend_x = left + 12;
    for (const int f : {0, 1}) {
        const Colour& colour = f == 0 ? sine_colour : cosine_colour;
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_rectangle(cr, legend_x, top + 10, 14, 10);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text_at(cr, legend_x + 20, top + 20, f == 0 ? "sine" : "cosine", 0.0);
        legend_x += 90;
    }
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

bool write_plot(const Report& report, const std::string& path, Output& out, std::string& problem)
{
    if (!plot_path_ok(path)) {
        problem = "the plot file must end in .svg or .png: " + path;
        return false;
    }
    const bool svg = ends_with(path, ".svg");
    cairo_surface_t* surface = svg ? cairo_svg_surface_create_for_stream(write_to_output, &out, plot_width, plot_height)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, plot_width, plot_height);
    cairo_t* cr = cairo_create(surface);
    draw(cr, report);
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
