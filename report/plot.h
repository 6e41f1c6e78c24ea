// The plot of the error against the angle, as SVG or PNG.
#pragma once

#include <functional>
#include <string>

class Output;
struct MemberReport;
struct Report;

// Width and height of the plot, in pixels (the SVG's size is given in px).
inline constexpr int plot_width = 1200;
inline constexpr int plot_height = 600;

// True if `path` names a plot file the report can draw (.svg or .png).
bool plot_path_ok(const std::string& path);

// The error of both functions against the angle over the full turn, with
// the worst error marked, as SVG or PNG (by the extension of `path`), to
// `out`; with an import, the imported routine's error over the engine's.
// On failure returns false with `problem` set.
bool plot_write(const Report& report, const std::string& path, Output& out, std::string& problem);

// The same plot of another member (--format), in its units over its 2^P
// angles, the member named in the title; with an import, the port minus
// the member.
bool plot_write_member(const MemberReport& report, const std::string& path, Output& out, std::string& problem);

// A drawing of plot_width by plot_height written as SVG or PNG (by the
// extension of `path`) to `out`, as plot_write writes the error plot: for
// the other plots of the report (--explore's).  False with `problem` set.
typedef struct _cairo cairo_t;
bool plot_write_drawing(const std::string& path, Output& out, std::string& problem,
                        const std::function<void(cairo_t*)>& draw);
