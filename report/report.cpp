// The report's computation (report_build: the engine, the reference, the
// sweep, the import) and its verdict; the forms it is written in are the
// writers of outputs.h.
#include "report/report.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "cordic/cordic.h"

std::string report_text(const char* format, ...)
{
    char buffer[128];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

double report_degrees(uint32_t angle)
{
    return angle * 360.0 / angle_count;
}

const char* report_turn_name(const TraceStep& step)
{
    return step.counter_clockwise ? "ccw" : "cw";
}

namespace {

// `worst` with enough digits after the point (4 at least) that it does not
// print as `bound` does, so a message shows which of the two is larger.
std::string distinct_from(double worst, double bound)
{
    int digits = 4;
    while (digits < 17 && worst != bound && report_text("%.*f", digits, worst) == report_text("%.*f", digits, bound))
        ++digits;
    return report_text("%.*f", digits, worst);
}

AgreementCheck agreement_check(const EngineAgreement& c, const std::optional<Limit>& allowed)
{
    AgreementCheck check{c.differing(), c.compared, c.largest_difference_units, c.largest_difference_angle,
                         allowed,       true};
    check.passed = allowed ? !(check.largest_difference_units > allowed->units) : check.differing == 0;
    return check;
}

std::string agreement_line(const AgreementCheck& a)
{
    std::string line = report_text("agreement with the engine: %s: %" PRIu32 " of %" PRIu32 " angles differ",
                                   a.passed ? "pass" : "FAIL", a.differing, a.compared);
    if (a.differing)
        line += report_text(", by up to %d unit%s (at angle %u)", a.largest_difference_units,
                            a.largest_difference_units == 1 ? "" : "s", a.largest_difference_angle);
    return line + (a.allowed ? "; limit: --allow-difference=" + a.allowed->typed + " units from the engine"
                             : std::string("; limit: bit for bit, none may differ"));
}

ErrorCheck error_check(const Analysis& a, const Limit& limit)
{
    const bool cosine_worse = a.cosine.worst > a.sine.worst;
    ErrorCheck check;
    check.worst_function = cosine_worse ? "cosine" : "sine";
    check.worst_units = (cosine_worse ? a.cosine.worst : a.sine.worst) * report_units_per_value;
    check.worst_angle = cosine_worse ? a.cosine.worst_angle : a.sine.worst_angle;
    check.limit = limit;
    check.passed = !(check.worst_units > limit.units);
    return check;
}

std::string error_line(const ErrorCheck& e, const char* routine)
{
    return report_text("worst error against the reference: %s: %s %s units (%s at angle %u); limit: --max-error=",
                       e.passed ? "pass" : "FAIL", routine, distinct_from(e.worst_units, e.limit.units).c_str(),
                       e.worst_function, e.worst_angle) +
           e.limit.typed;
}

// The checks asked for: agreement with the engine whenever there is an
// import, the worst error whenever --max-error is given.  One never stands
// in for the other.
Verdict judge(const ReportRequest& request, const ReportInputs& inputs, const Report& r)
{
    Verdict v;
    v.imported = r.import.has_value();
    const char* routine = v.imported ? "the imported routine's" : "the engine's";
    if (v.imported) {
        v.agreement = agreement_check(r.import->agreement, request.allowed_difference);
        v.lines.push_back(agreement_line(*v.agreement));
        if (!v.agreement->passed) v.failures.push_back(v.lines.back());
        for (const DifferingAngle& d : r.import->agreement.first_differences) v.first_differing.push_back(d.angle);
    }
    if (request.max_error) {
        v.error = error_check(v.imported ? r.import->imported : r.full, *request.max_error);
        v.lines.push_back(error_line(*v.error, routine));
        if (!v.error->passed) v.failures.push_back(v.lines.back());
    }
    if (inputs.steps) {
        v.steps = *inputs.steps;
        const StepCheck& c = *v.steps;
        v.lines.push_back(c.first
                              ? "per-step agreement with the engine: FAIL: first at " + difference_text(*c.first) +
                                    "; limit: bit for bit"
                              : report_text("per-step agreement with the engine: pass: %llu values of %u angles equal; "
                                            "limit: bit for bit",
                                            static_cast<unsigned long long>(c.values), c.angles));
        if (c.first) v.failures.push_back(v.lines.back());
    }
    if (!v.first_differing.empty()) {
        std::string list;
        for (const uint16_t angle : v.first_differing) list += (list.empty() ? "" : ", ") + std::to_string(angle);
        const bool all = v.agreement->differing == v.first_differing.size();
        v.lines.push_back((all ? "the angles that differ: " : "the first angles that differ: ") + list +
                          (all ? "" : ", ..."));
        if (!v.failures.empty()) v.failures.push_back(v.lines.back());
    }
    return v;
}

// One row of the step sweep, from a pass of its own over all angles.
SweepRow sweep_row(const Reference& reference, int steps, bool timed)
{
    const int16_t gain = cordic_gain(steps);
    return {analyse(reference, steps_results(steps, gain)), timed ? steps_nanoseconds_per_call(steps, gain) : 0};
}

}  // namespace

Report report_build(const ReportRequest& request, const ReportInputs& inputs)
{
    Report report;
    report.reference = compute_reference();
    report.engine = engine_results();
    report.full = analyse(report.reference, report.engine);
    report.first_quadrant = analyse(report.reference, report.engine, 0, 16384);
    report.screen = first_quadrant_figures();
    report.invariants = check_invariants(report.engine);
    report.library = library_against(report.reference);
    report.timed = request.timing;
    if (request.timing) report.engine_nanoseconds = engine_nanoseconds_per_call();
    for (int steps = 1; steps <= cordic_steps; ++steps)
        report.sweep.push_back(sweep_row(report.reference, steps, request.timing));
    if (request.trace) report.trace = trace_rotation(*request.trace);
    if (inputs.imported) {
        ImportFigures im;
        im.name = inputs.import_name;
        im.results = inputs.imported;
        im.agreement = compare_with_engine(report.engine, *inputs.imported);
        im.imported = analyse(report.reference, *inputs.imported);
        Results same_angles = report.engine;
        same_angles.given = inputs.imported->given;
        same_angles.count = inputs.imported->count;
        im.engine = analyse(report.reference, same_angles);
        report.import = std::move(im);
    }
    report.verdict = judge(request, inputs, report);
    return report;
}
