// The verdict: the routine under test and every check of it, each with its
// figure and its limit, computed in one place for the table, the JSON and
// the messages to read.
#include "report/verdict.h"

#include <cinttypes>

#include "report/report.h"

namespace {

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
                       e.passed ? "pass" : "FAIL", routine, report_distinct_from(e.worst_units, e.limit.units).c_str(),
                       e.worst_function, e.worst_angle) +
           e.limit.typed;
}

}  // namespace

RoutineUnderTest routine_under_test(const ReportInputs& inputs)
{
    return inputs.imported || inputs.port_steps ? RoutineUnderTest::port : RoutineUnderTest::engine;
}

const char* routine_name(RoutineUnderTest routine)
{
    return routine == RoutineUnderTest::port ? "the imported routine" : "the engine";
}

const char* routine_key(RoutineUnderTest routine)
{
    return routine == RoutineUnderTest::port ? "imported" : "engine";
}

VerdictRecord verdict_record(const Verdict& v)
{
    return {routine_name(v.routine),
            "",
            v.checks,
            std::vector<uint32_t>(v.first_differing.begin(), v.first_differing.end()),
            v.diagnosis,
            v.given(),
            v.passed()};
}

Verdict judge(const ReportRequest& request, const ReportInputs& inputs, const Report& r)
{
    Verdict v;
    v.routine = routine_under_test(inputs);
    const std::string routine = std::string(routine_name(v.routine)) + "'s";
    // Each check's line, kept with its name and the place of its first
    // fault for the CI forms.
    auto add = [&](const char* name, bool passed, std::string line, std::optional<CheckPlace> place) {
        v.lines.push_back(line);
        if (!passed) v.failures.push_back(line);
        v.checks.push_back({name, passed, std::move(line), std::move(place), false});
    };
    // The import's place of an angle: its file and the dump's line.
    auto import_place = [&](uint16_t angle) {
        const Results& im = *r.import->results;
        return CheckPlace{angle, r.import->name, im.line.empty() ? 0 : im.line[angle]};
    };
    if (r.import) {
        v.agreement = agreement_check(r.import->agreement, request.allowed_difference);
        const EngineAgreement& a = r.import->agreement;
        std::optional<CheckPlace> place;
        if (!v.agreement->passed)
            place =
                import_place(request.allowed_difference ? a.largest_difference_angle : a.first_differences[0].angle);
        add("agreement with the engine", v.agreement->passed, agreement_line(*v.agreement), place);
        v.checks.back().passed_on_differences = v.agreement->passed && v.agreement->differing > 0;
        for (const DifferingAngle& d : a.first_differences) v.first_differing.push_back(d.angle);
        v.diagnosis = diagnosis_lines(r.import->diagnosis);
    }
    if (request.max_error) {
        // The routine under test's results: the engine's, the imported
        // ones, or those the per-step values end on.
        std::optional<Analysis> port;
        if (!r.import && inputs.port_steps) {
            if (const std::optional<Results> results = steps_results(*inputs.port_steps))
                port = analysis_of(r.reference, *results);
        }
        const Analysis& measured = r.import ? r.import->imported : port ? *port : r.full;
        v.error = error_check(measured, *request.max_error);
        std::optional<CheckPlace> place;
        if (!v.error->passed && r.import) place = import_place(v.error->worst_angle);
        if (!v.error->passed && !r.import && inputs.port_steps)
            place = CheckPlace{v.error->worst_angle, inputs.steps_name, 0};
        add("worst error against the reference", v.error->passed, error_line(*v.error, routine.c_str()), place);
    }
    if (inputs.port_steps) {
        v.steps = inputs.port_steps->check;
        const StepCheck& c = *v.steps;
        std::optional<CheckPlace> place;
        if (c.first) place = CheckPlace{static_cast<uint16_t>(c.first->angle), inputs.steps_name, c.first->line};
        add("per-step agreement with the engine", !c.first,
            c.first ? "per-step agreement with the engine: FAIL: first at " + steps_difference_text(*c.first) +
                          "; limit: bit for bit"
                    : report_text("per-step agreement with the engine: pass: %llu values of %u angles equal; "
                                  "limit: bit for bit",
                                  static_cast<unsigned long long>(c.values), c.angles),
            place);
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
