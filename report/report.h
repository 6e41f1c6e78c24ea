// The whole accuracy and speed report, and the forms it is written in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/analysis.h"
#include "report/import.h"
#include "report/reference.h"
#include "report/trace.h"
#include "support/output.h"

struct SweepRow {
    Analysis analysis;       // all 65,536 angles
    double nanoseconds = 0;  // per call
};

// What a run is asked to do beyond the engine's own figures.
struct ReportRequest {
    bool timing = true;                     // false: nothing timed, so two runs give the same bytes
    std::optional<uint16_t> trace;          // one angle to follow step by step
    const Results* imported = nullptr;      // another routine's results, to compare and measure
    std::string import_name;                // how messages name them
    std::optional<double> max_error_units;  // the bound on the worst error of the routine under test
};

// The imported routine against the engine and against the reference.
struct ImportFigures {
    std::string name;
    Comparison comparison;
    Analysis imported;  // the imported results over the angles given
    Analysis engine;    // the engine over the same angles, for side by side
};

// Whether the routine under test (the imported one when importing, else the
// engine) passes: its worst error within --max-error when that is given;
// without it, an import passes only when every angle equals the engine's.
struct Verdict {
    bool imported = false;   // the routine under test is the imported one
    double worst_units = 0;  // its worst |error| over sine and cosine, in units
    const char* worst_function = "sine";
    uint16_t worst_angle = 0;
    std::optional<double> max_error_units;
    bool passed = true;
    std::string reason;  // one line, when it fails
};

struct Report {
    Reference reference;
    Results engine;               // cordic_sin_cos on every angle
    Analysis full;                // the engine on all angles
    Analysis first_quadrant;      // the engine on angles 0 to 16383
    FirstQuadrantFigures screen;  // the statistics screen's two figures
    Invariants invariants;
    LibraryFigures library;
    bool timed = true;
    double engine_nanoseconds = 0;  // cordic_sin_cos itself, per call
    std::vector<SweepRow> sweep;    // 1 to 14 steps
    std::optional<Trace> trace;
    std::optional<ImportFigures> import;
    Verdict verdict;
};

// Runs everything asked for: the reference, the engine, the invariants, the
// library check, the sweep of 1 to 14 steps, and the trace, the import and
// the verdict when asked (docs/accuracy.md gives the run time).  Needs
// cordic_init first.
Report build_report(const ReportRequest& request);

// The readable table, for a terminal.
void print_table(const Report& report, Output& out);

// The summary as JSON: the same figures as the table, with
// `json_format_version` and the tool's version.
inline constexpr int json_format_version = 1;
std::string report_json(const Report& report);

// One row per angle: angle, degrees, the engine's sine and cosine (in units
// of 1/16384), the reference values and the errors (value units).
void write_csv(const Report& report, Output& out);

// The golden vectors: for every angle, the quadrant, the reduced angle, x, y
// and z after each of the 14 steps, and the results, as CSV with a header
// (about `vectors_megabytes` MB).
inline constexpr int vectors_megabytes = 15;
void write_vectors(Output& out);

// Width and height of the plot, in pixels (SVG: points).
inline constexpr int plot_width = 1200;
inline constexpr int plot_height = 600;

// True if `path` names a plot file the report can draw (.svg or .png).
bool plot_path_ok(const std::string& path);

// The error of both functions against the angle over the full turn, with
// the error bound marked, as SVG or PNG (by the extension of `path`), to
// `out`.  On failure returns false with `problem` set.
bool write_plot(const Report& report, const std::string& path, Output& out, std::string& problem);
