// The whole accuracy and speed report, and the forms it is written in.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "report/analysis.h"
#include "report/reference.h"

struct SweepRow {
    Analysis analysis;       // all 65,536 angles
    double nanoseconds = 0;  // per call
};

struct Report {
    Reference reference;
    Analysis full;            // the engine on all angles
    Analysis first_quadrant;  // the engine on angles 0 to 16383
    FirstQuadrantFigures screen;  // the statistics screen's two figures
    Invariants invariants;
    LibraryFigures library;
    double engine_nanoseconds = 0;  // cordic_sin_cos itself, per call
    std::vector<SweepRow> sweep;    // 1 to 14 steps
};

// Runs everything: the reference, the engine, the invariants, the library
// check and the sweep of 1 to 14 steps (about half a second).
Report build_report();

// The readable table, for a terminal.
void print_table(const Report& report, std::FILE* out);

// The summary as JSON: the same figures as the table.
std::string report_json(const Report& report);

// One row per angle: angle, degrees, the engine's sine and cosine (in units
// of 1/16384), the reference values and the errors (value units).  False if
// writing failed.
bool write_csv(const Report& report, std::FILE* out);

// Width and height of the plot, in pixels (SVG: points).
inline constexpr int plot_width = 1200;
inline constexpr int plot_height = 600;

// The error of both functions against the angle over the full turn, with
// the error bound marked, as SVG or PNG (by the file's extension).  On
// failure returns false with `problem` set.
bool write_plot(const Report& report, const std::string& path, std::string& problem);
