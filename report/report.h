// The whole accuracy and speed report as one run computes it, and the
// verdict on the routine under test.  The forms it is written in are the
// writers listed in outputs.h, each in a file of its own.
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
#include "report/reference.h"

struct SweepRow {
    Analysis analysis;       // all 65,536 angles
    double nanoseconds = 0;  // per call
};

// A bound given on the command line, in units of 1/16384, with its text as
// typed for messages.
struct Limit {
    double units = 0;
    std::string typed;
};

// What a run is asked to do beyond the engine's own figures, as the
// command line gives it.
struct ReportRequest {
    bool timing = true;                       // false: nothing timed, so two runs give the same bytes
    std::optional<uint16_t> trace;            // one angle to follow step by step
    std::optional<Limit> max_error;           // --max-error: the worst error of the routine under test
    std::optional<Limit> allowed_difference;  // --allow-difference: how far the import may be from the engine
};

// What a run has read before the work: a port's results and its per-step
// values, each checked already.  Both outlive the report.
struct ReportInputs {
    const Results* imported = nullptr;  // another routine's results, to compare and measure
    std::string import_name;            // how messages name them
    const StepCheck* steps = nullptr;   // --import-steps: a port's per-step values against the engine's
};

// The imported routine against the engine and against the reference.
struct ImportFigures {
    std::string name;
    const Results* results = nullptr;  // as imported (the request's; it outlives the report)
    EngineAgreement agreement;
    Analysis imported;  // the imported results over the angles given
    Analysis engine;    // the engine over the same angles, for side by side
};

// The verdict's first check, with an import: every imported angle equal to
// the engine's bit for bit, or, with --allow-difference, within that many
// units of it.
struct AgreementCheck {
    uint32_t differing = 0;  // angles not equal to the engine's
    uint32_t compared = 0;
    int largest_difference_units = 0;
    uint16_t largest_difference_angle = 0;
    std::optional<Limit> allowed;  // none: bit for bit
    bool passed = true;
};

// The second check, with --max-error: the worst error against the reference
// of the routine under test at most the bound.
struct ErrorCheck {
    double worst_units = 0;  // the worst |error| over sine and cosine
    const char* worst_function = "sine";
    uint16_t worst_angle = 0;
    Limit limit;
    bool passed = true;
};

// Whether the routine under test (the imported one when importing, else the
// engine) passes every check asked for.  Each check is named, with its
// figure and its limit, in `lines`.
struct Verdict {
    bool imported = false;  // the routine under test is the imported one
    std::optional<AgreementCheck> agreement;
    std::optional<ErrorCheck> error;
    std::optional<StepCheck> steps;         // the third check, with --import-steps: every value given the engine's
    std::vector<uint16_t> first_differing;  // the lowest angles that differ from the engine
    std::vector<std::string> lines;         // one a check: "NAME: pass|FAIL: FIGURE; limit: LIMIT"
    std::vector<std::string> failures;      // what standard error says when it fails
    bool given() const { return agreement || error || steps; }
    bool passed() const
    {
        return (!agreement || agreement->passed) && (!error || error->passed) && (!steps || !steps->first);
    }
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
// the verdict when asked (docs/accuracy.md gives the run time).
Report report_build(const ReportRequest& request, const ReportInputs& inputs = {});

// What the writers share: a unit is 1/16384 of a value; angles are
// 1/65536 of a turn.
inline constexpr double report_units_per_value = 16384.0;
double report_degrees(uint32_t angle);
// printf into a string of at most 127 bytes (a figure or a short line).
std::string report_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "ccw" or "cw": the way a step of the trace turns.
const char* report_turn_name(const TraceStep& step);
