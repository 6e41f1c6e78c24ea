// The whole accuracy and speed report as one run computes it, the verdict on
// the routine under test, and the forms the report is written in (the table,
// JSON and the per-angle CSV; the plot is plot.h's, the golden vectors
// port/vectors.h's).
//
// Error style of report/: a step that can fail returns a status with its
// message (a bool with a `problem` string, or an optional message); only
// main prints, under the program's name, and picks the exit status
// (options.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "port/steps.h"
#include "port/trace.h"
#include "report/agreement.h"
#include "report/analysis.h"
#include "report/diagnosis.h"
#include "report/reference.h"
#include "report/verdict.h"

class Output;

struct SweepRow {
    Analysis analysis;       // all 65,536 angles
    double nanoseconds = 0;  // per call
};

// What a run is asked to do beyond the engine's own figures.
struct ReportRequest {
    bool timing = true;                       // false: nothing timed, so two runs give the same bytes
    std::optional<uint16_t> trace;            // one angle to follow step by step
    const Results* imported = nullptr;        // another routine's results, to compare and measure
    std::string import_name;                  // how messages name them
    std::optional<Limit> max_error;           // --max-error: the worst error of the routine under test
    std::optional<Limit> allowed_difference;  // --allow-difference: how far the import may be from the engine
    const PortSteps* port_steps = nullptr;    // --import-steps: a port's per-step values, checked against the engine's
};

// The imported routine against the engine and against the reference.
struct ImportFigures {
    std::string name;
    const Results* results = nullptr;  // as imported (the request's; it outlives the report)
    EngineAgreement agreement;
    Analysis imported;    // the imported results over the angles given
    Analysis engine;      // the engine over the same angles, for side by side
    Diagnosis diagnosis;  // the patterns that explain the differing angles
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
// `json_format_version` and the tool's version.  Every key names its unit
// (_fraction of 1, _units of 1/16384, _angle_units of 1/65536 turn, _degrees,
// _db, _dbc, _bits); counts come with what they are out of.  The schema is
// share/cordic/cordic-report.schema.json.
inline constexpr int json_format_version = 2;
std::string report_json(const Report& report);

// One row per angle, every column named with its unit: the angle (angle
// units and degrees), the engine's sine and cosine (units of 1/16384), the
// reference values (fractions of 1) and the errors (units of 1/16384).  With
// an import, one row per angle given: the imported values, the engine's, the
// reference, both errors and whether the two differ (0 or 1).
void write_csv(const Report& report, Output& out);
