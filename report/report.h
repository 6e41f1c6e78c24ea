// The whole accuracy and speed report as one run computes it, and the
// verdict on the routine under test.  The forms it is written in are the
// writers listed in outputs.h, each in a file of its own.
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

struct SweepRow {
    Analysis analysis;       // all 65,536 angles
    double nanoseconds = 0;  // per call
    // Every figure of the analysis computed; false: only those the table
    // prints (analysis_sweep_row), as a run asks when no form it writes
    // reads the rest.
    bool whole = true;
};

// What a run is asked to do beyond the engine's own figures, as the
// command line gives it.
struct ReportRequest {
    bool timing = true;                       // false: nothing timed, so two runs give the same bytes
    bool whole_sweep = true;                  // false: the sweep's rows with the table's figures only
    std::optional<uint16_t> trace;            // one angle to follow step by step
    std::optional<Limit> max_error;           // --max-error: the worst error of the routine under test
    std::optional<Limit> allowed_difference;  // --allow-difference: how far the import may be from the engine
};

// What a run has read before the work: a port's results and its per-step
// values, each checked already.  Both outlive the report.
struct ReportInputs {
    const Results* imported = nullptr;      // another routine's results, to compare and measure
    std::string import_name;                // how messages name them
    const PortSteps* port_steps = nullptr;  // --import-steps: a port's per-step values, checked by the verdict
    std::string steps_name;                 // how messages name them
};

// The imported routine against the engine and against the reference.
struct ImportFigures {
    std::string name;
    const Results* results = nullptr;  // as imported (the request's; it outlives the report)
    EngineAgreement agreement;
    Analysis imported;    // the imported results over the angles given
    Analysis engine;      // the engine over the same angles, for side by side
    Diagnosis diagnosis;  // the patterns that explain the differing angles
    // The runs of consecutive angles given, first and last, in order.
    std::vector<std::pair<uint16_t, uint16_t>> runs;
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
    // With --import-steps, the port's values at the traced angle (slots as
    // port/steps.h numbers them), shown beside the engine's.
    std::optional<std::array<std::optional<uint16_t>, step_slots>> trace_port;
    std::optional<ImportFigures> import;
    Verdict verdict;
};

// Runs everything asked for: the reference, the engine, the invariants, the
// library check, the sweep of 1 to 14 steps, and the trace, the import and
// the verdict when asked (docs/accuracy.md gives the run time).
Report report_build(const ReportRequest& request, const ReportInputs& inputs = {});

// The imported routine minus the engine at each angle, in units (NaN where
// no angle is given), and the angles where either differs, in order: what
// the plot and the HTML page draw.
struct PortDifference {
    std::vector<double> sine, cosine;
    std::vector<uint16_t> differing;
};
PortDifference report_port_difference(const Report& report);

// What the writers share: a unit is 1/16384 of a value
// (report_units_per_value, in reference.h); angles are 1/65536 of a turn
// (angle_count to the turn).
double report_degrees(uint32_t angle);
// printf into a string.
std::string report_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text for XML and HTML: & < > " as entities, and ' too where
// `apostrophe`; control bytes other than tab and newline (which XML 1.0
// cannot hold) and bytes that begin no whole UTF-8 sequence as U+FFFD.
std::string report_markup_text(const std::string& in, bool apostrophe);
// A figure printed by `format`, or "none" where it has no value (the
// spectrum of results that are all zero: no fundamental to compare with).
std::string report_figure(const char* format, double value);
// "65532 of 65536 (99.9 %)": the percentage rounded down to a tenth, so a
// count short of the whole never shows as 100.0 % (nor one above none as
// 0.0 % unless it is below a thousandth).
std::string report_percent_of(uint64_t count, uint64_t total);
// The invariants' lines under their heading, the engine's and a member's
// alike: the magnitude's range and mean, then each symmetry's count.
template <class Counts>
std::string report_invariant_lines(const Counts& inv)
{
    return report_text("  sin^2 + cos^2 - 1                            min %+.6f  max %+.6f  mean %+.6f\n",
                       inv.magnitude_min, inv.magnitude_max, inv.magnitude_mean) +
           "  sin(-a) = -sin(a)                            " + report_percent_of(inv.odd_sine, inv.negated_out_of) +
           "\n  cos(-a) = cos(a)                             " +
           report_percent_of(inv.even_cosine, inv.negated_out_of) +
           "\n  a + 180: sine and cosine both change sign    " +
           report_percent_of(inv.half_turn, inv.half_turn_out_of) +
           "\n  180 - a: sine the same, cosine changes sign  " + report_percent_of(inv.mirror, inv.mirror_out_of) +
           "\n  sin(90 - a) = cos(a)                         " +
           report_percent_of(inv.complement, inv.complement_out_of) +
           report_text(", at most %lld units apart\n", static_cast<long long>(inv.complement_worst));
}
// `worst` with enough digits after the point (4 at least) that it does not
// print as `bound` does, so a message shows which of the two is larger.
std::string report_distinct_from(double worst, double bound);
// "ccw" or "cw": the way a step of the trace turns.
const char* report_turn_name(const TraceStep& step);
