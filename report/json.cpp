// The report's summary as JSON (json.h): every figure of the table, each key
// naming its unit.
#include "report/json.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cordic/cordic.h"
#include "report/report.h"

namespace {

nlohmann::ordered_json count_json(uint32_t count, uint32_t out_of)
{
    // nlohmann turns a brace list into an object when its entries are all pairs that begin with a
    // string, and into an array otherwise; the objects built below rest on that.
    return {{"count", count}, {"out_of", out_of}};
}

// One function's figures.  Every key names its unit: _fraction (of 1),
// _units (of 1/16384), _angle_units (1/65536 of a turn), _degrees, _db,
// _dbc, _bits; counts come with what they are out of.
nlohmann::ordered_json figures_json(const FunctionFigures& f, uint32_t angles)
{
    nlohmann::ordered_json bins = nlohmann::ordered_json::array();
    // The shift makes the index start at 0: with a reach of 3 there would be 7 bins, bin -3 at
    // index 0 and bin 0 at index 3.
    for (int bin = -histogram_reach; bin <= histogram_reach; ++bin) {
        nlohmann::ordered_json entry = {{"error_units", bin},
                                        {"count", f.histogram[static_cast<size_t>(bin + histogram_reach)]}};
        // The end bins hold every error beyond them too.
        if (bin == -histogram_reach) entry["clamped"] = "at or below";
        if (bin == histogram_reach) entry["clamped"] = "at or above";
        bins.push_back(entry);
    }
    // Errors are given twice, as a fraction and scaled to units; the page's data-json names refer
    // to the _units keys. An snr_db that is not finite becomes null.
    nlohmann::ordered_json json = {{"worst_error_fraction", f.worst},
                                   {"worst_error_units", f.worst * report_units_per_value},
                                   {"worst_at_angle_units", f.worst_angle},
                                   {"worst_at_degrees", report_degrees(f.worst_angle)},
                                   {"mean_abs_error_fraction", f.mean_abs},
                                   {"mean_abs_error_units", f.mean_abs * report_units_per_value},
                                   {"rms_error_fraction", f.rms},
                                   {"rms_error_units", f.rms * report_units_per_value},
                                   {"snr_db", json_figure(f.snr_db)},
                                   {"exact", count_json(f.exact, angles)},
                                   {"histogram", {{"out_of", angles}, {"bins", bins}}}};
    // An uncomputed spectrum leaves the key out altogether, so readers must test for the key
    // rather than for null.
    if (f.spectrum.computed) json["spectrum"] = json_spectrum(f.spectrum);
    return json;
}

// The figures of one set of results.  The rotation that produced them is
// named when it is known (the engine, a sweep row) and null when it is not
// (imported results state none).
nlohmann::ordered_json analysis_json(const Analysis& a)
{
    nlohmann::ordered_json rotation = nullptr;
    if (a.rotation) rotation = {{"steps", a.rotation->steps}, {"gain_units", a.rotation->gain}};
    return {{"rotation", rotation},
            {"first_angle_units", a.first_angle},
            {"angles", a.angles},
            {"sine", figures_json(a.sine, a.angles)},
            {"cosine", figures_json(a.cosine, a.angles)},
            {"pair",
             {{"worst_phase_error_angle_units", a.pair.worst_phase_units},
              {"worst_phase_at_angle_units", a.pair.worst_phase_angle},
              {"worst_magnitude_error_fraction", a.pair.worst_magnitude},
              {"worst_magnitude_error_units", a.pair.worst_magnitude * report_units_per_value},
              {"worst_magnitude_at_angle_units", a.pair.worst_magnitude_angle}}}};
}

// Joins the trace with the engine's tables: the trace carries the registers and turns, while the
// arc tangents and the gain come from cordic_tables. So it fits a trace made with those tables and
// no other.
nlohmann::ordered_json trace_json(const Trace& t)
{
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    // i indexes both the steps and the arc_tan table, so a trace must not have more steps than the
    // table has entries.
    for (size_t i = 0; i < t.steps.size(); ++i) {
        const TraceStep& s = t.steps[i];
        steps.push_back({{"step", i},
                         {"turn", report_turn_name(s)},
                         {"arc_tan_angle_units", cordic_tables.arc_tan[i]},
                         {"x_units", s.x},
                         {"y_units", s.y},
                         {"z_angle_units", s.z}});
    }
    return {{"angle_units", t.angle},
            {"gain_units", cordic_tables.gain},
            {"quadrant", t.quadrant},
            {"reduced_angle_units", t.reduced},
            {"start", {{"x_units", t.x0}, {"y_units", t.y0}, {"z_angle_units", t.z0}}},
            {"steps", steps},
            {"sine_units", t.sine},
            {"cosine_units", t.cosine}};
}

// These strings are what readers of the JSON match on, apart from the pattern's name. With no
// default case a compiler can warn of a kind left out; until it has its case it would be written
// as an empty string.
const char* pattern_key(PatternKind kind)
{
    switch (kind) {
        case PatternKind::swapped:
            return "swapped";
        case PatternKind::sign_magnitude:
            return "sign_magnitude";
        case PatternKind::ones_complement:
            return "ones_complement";
        case PatternKind::shifted:
            return "shifted";
        case PatternKind::angle_bit:
            return "angle_bit";
        case PatternKind::tie_turn:
            return "tie_turn";
        case PatternKind::member:
            return "member";
        case PatternKind::quadrant:
            return "quadrant";
        case PatternKind::fold_edges:
            return "fold_edges";
        case PatternKind::ties_only:
            return "ties_only";
    }
    return "";
}

nlohmann::ordered_json diagnosis_json(const Diagnosis& d)
{
    // An explicit array, so that an empty list is written as [] and not as null.
    nlohmann::ordered_json patterns = nlohmann::ordered_json::array();
    // Each pattern's count is set against all the differing angles: 40 explained of 50 differing
    // reads as count 40, out_of 50.
    for (const Pattern& p : d.patterns)
        patterns.push_back({{"kind", pattern_key(p.kind)},
                            {"name", p.name},
                            {"evidence", p.evidence},
                            {"explained", count_json(p.explained, d.differing)}});
    return {{"differing", d.differing}, {"unexplained", d.unexplained}, {"patterns", patterns}};
}

// Which angles were imported: the runs of consecutive angles, the first
// 64 of them (a dump of every other angle has 32768).
nlohmann::ordered_json runs_json(const std::vector<std::pair<uint16_t, uint16_t>>& runs)
{
    nlohmann::ordered_json listed = nlohmann::ordered_json::array();
    // At most 64 runs are listed, while the count beside them is of all; a count above 64 tells
    // the reader that the list is cut.
    for (size_t i = 0; i < runs.size() && i < 64; ++i)
        listed.push_back({{"first_angle_units", runs[i].first}, {"last_angle_units", runs[i].second}});
    return {{"runs", count_json(static_cast<uint32_t>(runs.size()), angle_count)}, {"first_runs", listed}};
}

nlohmann::ordered_json import_json(const ImportFigures& im)
{
    const EngineAgreement& c = im.agreement;
    nlohmann::ordered_json differing = nlohmann::ordered_json::array();
    for (const DifferingAngle& d : c.first_differences) {
        differing.push_back({{"angle_units", d.angle},
                             {"engine", {{"sine_units", d.engine_sine}, {"cosine_units", d.engine_cosine}}},
                             {"imported", {{"sine_units", d.imported_sine}, {"cosine_units", d.imported_cosine}}}});
    }
    // The bases differ: angles are counted out of the full turn, equal ones out of those compared.
    // A dump of 100 angles with 98 equal gives 100 of 65536 and 98 of 100.
    return {{"file", im.name},
            {"angles", count_json(c.compared, angle_count)},
            {"equal_to_engine", count_json(c.agree, c.compared)},
            {"largest_difference_units", c.largest_difference_units},
            {"angles_given", runs_json(im.runs)},
            {"first_differences", differing},
            {"diagnosis", diagnosis_json(im.diagnosis)},
            {"imported", analysis_json(im.imported)},
            {"engine_on_the_same_angles", analysis_json(im.engine)}};
}

// Returns the same two keys with or without a limit, so readers need not test for them. The option
// is rebuilt with the text as typed: "2" for --max-error gives "--max-error=2", beside the value
// in units.
nlohmann::ordered_json limit_json(const char* option, const std::optional<Limit>& limit)
{
    if (!limit) return {{"option", nullptr}, {"units", nullptr}};
    return {{"option", std::string(option) + "=" + limit->typed}, {"units", limit->units}};
}

// Checks absent from the verdict are left out, and the rest come in the fixed order agreement,
// error, steps. An index is thus not tied to one kind: with no agreement check, checks.0 is the
// error check. The page's data-json keys count on this order.
nlohmann::ordered_json verdict_json(const Verdict& v)
{
    nlohmann::ordered_json checks = nlohmann::ordered_json::array();
    if (v.agreement) {
        const AgreementCheck& a = *v.agreement;
        checks.push_back({{"name", "agreement with the engine"},
                          {"passed", a.passed},
                          {"differing_angles", count_json(a.differing, a.compared)},
                          {"largest_difference_units", a.largest_difference_units},
                          {"largest_difference_at_angle_units", a.largest_difference_angle},
                          {"limit", limit_json("--allow-difference", a.allowed)}});
    }
    if (v.error) {
        const ErrorCheck& e = *v.error;
        checks.push_back({{"name", "worst error against the reference"},
                          {"passed", e.passed},
                          {"worst_error_units", e.worst_units},
                          {"worst_function", e.worst_function},
                          {"worst_at_angle_units", e.worst_angle},
                          {"limit", limit_json("--max-error", e.limit)}});
    }
    if (v.steps) {
        const StepCheck& c = *v.steps;
        nlohmann::ordered_json first = nullptr;
        if (c.first)
            first = {{"angle_units", c.first->angle},
                     {"stage", steps_slot_stage(c.first->slot)},
                     {"register", steps_slot_register(c.first->slot)},
                     {"expected", c.first->expected},
                     {"found", c.first->found}};
        checks.push_back({{"name", "per-step agreement with the engine"},
                          {"passed", !c.first},
                          {"angles", c.angles},
                          {"values", c.values},
                          {"first_difference", first}});
    }
    return {{"routine", routine_key(v.routine)},
            {"given", v.given()},
            {"passed", v.passed()},
            {"checks", checks},
            {"first_differing_angle_units", v.first_differing},
            {"lines", v.lines}};
}

}  // namespace

// JSON has no infinity or NaN. Making the value null here, not just when it is printed, lets code
// that holds the object see it too.
nlohmann::ordered_json json_figure(double value)
{
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

// The logarithmic figures go through json_figure, since a ratio to nothing is infinite; spur_bin
// is a bin's number and goes in as it is.
nlohmann::ordered_json json_spectrum(const SpectralFigures& s)
{
    return {{"sfdr_dbc", json_figure(s.sfdr_dbc)},
            {"spur_bin_cycles_per_turn", s.spur_bin},
            {"sinad_db", json_figure(s.sinad_db)},
            {"enob_bits", json_figure(s.enob)}};
}

std::string json_summary(const Report& r)
{
    nlohmann::ordered_json sweep = nlohmann::ordered_json::array();
    for (const SweepRow& row : r.sweep) {
        // The form's row in outputs.cpp asks for every figure of the rows.
        if (!row.whole) throw std::logic_error("the JSON summary needs the step sweep's rows in whole");
        nlohmann::ordered_json entry = analysis_json(row.analysis);
        // Times appear only if they were measured, here and in the summary below, so a reader must
        // take nanoseconds_per_call as optional.
        if (r.timed) entry["nanoseconds_per_call"] = row.nanoseconds;
        sweep.push_back(entry);
    }
    const Invariants& inv = r.invariants;
    // Keys come out in the order written here, as ordered_json keeps the order of insertion; the
    // optional parts added below follow them. The bound and the library's worst errors are
    // converted to double, the type in which the JSON value holds them.
    nlohmann::ordered_json summary = {
        {"format_version", json_format_version},
        {"tool", {{"name", "cordic-report"}, {"version", CORDIC_VERSION}}},
        {"steps", cordic_steps},
        {"angles", angle_count},
        {"reference",
         {{"method", "MPFR"},
          {"precision_bits", r.reference.precision_bits},
          {"bound_fraction", static_cast<double>(r.reference.bound)}}},
        {"full_turn", analysis_json(r.full)},
        {"first_quadrant", analysis_json(r.first_quadrant)},
        {"statistics_screen", {{"worst_error_fraction", r.screen.worst}, {"average_error_fraction", r.screen.average}}},
        {"invariants",
         {{"magnitude_min_fraction", inv.magnitude_min},
          {"magnitude_max_fraction", inv.magnitude_max},
          {"magnitude_mean_fraction", inv.magnitude_mean},
          {"odd_sine", count_json(inv.odd_sine, inv.negated_out_of)},
          {"even_cosine", count_json(inv.even_cosine, inv.negated_out_of)},
          {"half_turn", count_json(inv.half_turn, inv.half_turn_out_of)},
          {"mirror", count_json(inv.mirror, inv.mirror_out_of)},
          {"complement", count_json(inv.complement, inv.complement_out_of)},
          {"complement_worst_units", inv.complement_worst}}},
        {"library",
         {{"sine_worst_error_fraction", static_cast<double>(r.library.sine_worst)},
          {"cosine_worst_error_fraction", static_cast<double>(r.library.cosine_worst)}}},
        {"sweep", sweep},
    };
    // Names the port as the routine of the invariants when results were imported; without an
    // import the key is absent. It has to follow the building of summary, whose invariants object
    // it adds to.
    if (r.import) summary["invariants"]["routine"] = routine_key(RoutineUnderTest::port);
    if (r.timed) summary["nanoseconds_per_call"] = r.engine_nanoseconds;
    if (r.trace) summary["trace"] = trace_json(*r.trace);
    if (r.import) summary["import"] = import_json(*r.import);
    // Added last and in any case, even when no check was asked for; its "given" tells the two
    // apart.
    summary["verdict"] = verdict_json(r.verdict);
    // A name that is not UTF-8 (an import file's) has its faulty bytes
    // replaced by U+FFFD instead of stopping the output.
    return summary.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
