// The report's computation (build_report: the engine, the reference, the
// sweep, the import and the verdict) and its forms: the table, the JSON
// summary and the per-angle CSV.
#include "report/report.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "cordic/cordic.h"
#include "report/text.h"
#include "support/output.h"

namespace {

constexpr double units_per_value = 16384.0;

double degrees(uint32_t angle)
{
    return angle * 360.0 / angle_count;
}

// 0.000641 (10.50 units)
std::string value_and_units(double v)
{
    return text("%.6f (%.2f units)", v, v * units_per_value);
}

std::string angle_text(uint16_t angle)
{
    return text("%u (%.2f deg)", angle, degrees(angle));
}

// "65532 of 65536 (99.9 %)": the percentage rounded down to a tenth, so a
// count short of the whole never shows as 100.0 % (nor one above none as
// 0.0 % unless it is below a thousandth).
std::string percent_of(uint32_t count, uint32_t total)
{
    const uint64_t tenths = total ? uint64_t{count} * 1000 / total : 0;
    return text("%" PRIu32 " of %" PRIu32 " (%" PRIu64 ".%" PRIu64 " %%)", count, total, tenths / 10, tenths % 10);
}

// A figure, or "none" where it has no value (the spectrum of results that
// are all zero: no fundamental to compare with).
std::string figure(const char* format, double value)
{
    return std::isfinite(value) ? text(format, value) : std::string("none");
}

// JSON has no NaN or infinity: a figure without a value is null.
nlohmann::ordered_json figure_json(double value)
{
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

void print_pair(Output& out, const char* label, const std::string& sine, const std::string& cosine)
{
    out.print("  %-22s %-26s %s\n", label, sine.c_str(), cosine.c_str());
}

void print_figures(Output& out, const Analysis& a)
{
    print_pair(out, "", "sine", "cosine");
    print_pair(out, "worst |error|", value_and_units(a.sine.worst), value_and_units(a.cosine.worst));
    print_pair(out, "  at angle", angle_text(a.sine.worst_angle), angle_text(a.cosine.worst_angle));
    print_pair(out, "mean |error|", value_and_units(a.sine.mean_abs), value_and_units(a.cosine.mean_abs));
    print_pair(out, "RMS error", value_and_units(a.sine.rms), value_and_units(a.cosine.rms));
    print_pair(out, "signal to noise", figure("%.1f dB", a.sine.snr_db), figure("%.1f dB", a.cosine.snr_db));
    print_pair(out, "exact results", percent_of(a.sine.exact, a.angles), percent_of(a.cosine.exact, a.angles));
    if (a.sine.spectrum.computed) {
        const SpectralFigures& s = a.sine.spectrum;
        const SpectralFigures& c = a.cosine.spectrum;
        print_pair(out, "SFDR", figure("%.1f dBc", s.sfdr_dbc) + text(" (spur at bin %u)", s.spur_bin),
                   figure("%.1f dBc", c.sfdr_dbc) + text(" (spur at bin %u)", c.spur_bin));
        print_pair(out, "SINAD", figure("%.1f dB", s.sinad_db), figure("%.1f dB", c.sinad_db));
        print_pair(out, "ENOB", figure("%.2f bits", s.enob), figure("%.2f bits", c.enob));
    }
    out.print("  %-22s %.3f angle units at angle %s\n", "worst phase error", a.pair.worst_phase_units,
              angle_text(a.pair.worst_phase_angle).c_str());
    out.print("  %-22s %s at angle %s\n", "worst magnitude error", value_and_units(a.pair.worst_magnitude).c_str(),
              angle_text(a.pair.worst_magnitude_angle).c_str());
}

nlohmann::ordered_json count_json(uint32_t count, uint32_t out_of)
{
    return {{"count", count}, {"out_of", out_of}};
}

// One function's figures.  Every key names its unit: _fraction (of 1),
// _units (of 1/16384), _angle_units (1/65536 of a turn), _degrees, _db,
// _dbc, _bits; counts come with what they are out of.
nlohmann::ordered_json figures_json(const FunctionFigures& f, uint32_t angles)
{
    nlohmann::ordered_json bins = nlohmann::ordered_json::array();
    for (int bin = -histogram_reach; bin <= histogram_reach; ++bin) {
        nlohmann::ordered_json entry = {{"error_units", bin},
                                        {"count", f.histogram[static_cast<size_t>(bin + histogram_reach)]}};
        // The end bins hold every error beyond them too.
        if (bin == -histogram_reach) entry["clamped"] = "at or below";
        if (bin == histogram_reach) entry["clamped"] = "at or above";
        bins.push_back(entry);
    }
    nlohmann::ordered_json json = {{"worst_error_fraction", f.worst},
                                   {"worst_error_units", f.worst * units_per_value},
                                   {"worst_at_angle_units", f.worst_angle},
                                   {"worst_at_degrees", degrees(f.worst_angle)},
                                   {"mean_abs_error_fraction", f.mean_abs},
                                   {"mean_abs_error_units", f.mean_abs * units_per_value},
                                   {"rms_error_fraction", f.rms},
                                   {"rms_error_units", f.rms * units_per_value},
                                   {"snr_db", figure_json(f.snr_db)},
                                   {"exact", count_json(f.exact, angles)},
                                   {"histogram", {{"out_of", angles}, {"bins", bins}}}};
    if (f.spectrum.computed) {
        json["spectrum"] = {{"sfdr_dbc", figure_json(f.spectrum.sfdr_dbc)},
                            {"spur_bin_cycles_per_turn", f.spectrum.spur_bin},
                            {"sinad_db", figure_json(f.spectrum.sinad_db)},
                            {"enob_bits", figure_json(f.spectrum.enob)}};
    }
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
              {"worst_magnitude_error_units", a.pair.worst_magnitude * units_per_value},
              {"worst_magnitude_at_angle_units", a.pair.worst_magnitude_angle}}}};
}

const char* turn_name(const TraceStep& step)
{
    return step.counter_clockwise ? "ccw" : "cw";
}

void print_trace(Output& out, const Trace& t)
{
    out.print("\nTrace of angle %s through the %d steps\n", angle_text(t.angle).c_str(), cordic_steps);
    out.print("  fold:   quadrant %d (of 0 to 3), reduced angle r = %u\n", t.quadrant, t.reduced);
    out.print("  start:  x = gain = %d, y = %d, z = -r = %d\n", t.x0, t.y0, t.z0);
    // Each step's arctangent from the engine's published table, as the
    // rotation reads it.
    out.print("  %4s %4s %7s %7s %7s %7s\n", "step", "turn", "arctan", "x", "y", "z");
    for (size_t i = 0; i < t.steps.size(); ++i) {
        const TraceStep& s = t.steps[i];
        out.print("  %4zu %4s %7d %7d %7d %7d\n", i, turn_name(s), cordic_tables.arc_tan[i], s.x, s.y, s.z);
    }
    const bool negate_cosine = t.quadrant == 1 || t.quadrant == 2;
    const bool negate_sine = t.quadrant >= 2;
    out.print("  unfold: cosine = %sx = %d, sine = %sy = %d\n", negate_cosine ? "-" : "", t.cosine,
              negate_sine ? "-" : "", t.sine);
}

nlohmann::ordered_json trace_json(const Trace& t)
{
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    for (size_t i = 0; i < t.steps.size(); ++i) {
        const TraceStep& s = t.steps[i];
        steps.push_back({{"step", i},
                         {"turn", turn_name(s)},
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

void print_import(Output& out, const ImportFigures& im)
{
    const EngineAgreement& c = im.agreement;
    out.print("\nImported results: %s, %u of %u angles\n", im.name.c_str(), c.compared, angle_count);
    out.print("  equal to the engine bit for bit: %s\n", percent_of(c.agree, c.compared).c_str());
    if (!c.first_differences.empty()) {
        out.print("  %s:\n", c.compared - c.agree > c.first_differences.size() ? "the first angles that differ"
                                                                               : "the angles that differ");
        out.print("  %7s %12s %14s %14s %16s\n", "angle", "engine sine", "engine cosine", "imported sine",
                  "imported cosine");
        for (const DifferingAngle& d : c.first_differences)
            out.print("  %7u %12d %14d %14d %16d\n", d.angle, d.engine_sine, d.engine_cosine, d.imported_sine,
                      d.imported_cosine);
        out.print("  Diagnosis:\n");
        for (const std::string& line : diagnosis_lines(im.diagnosis)) out.print("    %s\n", line.c_str());
    }
    const Analysis& e = im.engine;
    const Analysis& i = im.imported;
    out.print("  Over the angles given (units of 1/16384)\n");
    out.print("  %-20s %13s %13s %13s %13s\n", "", "imported sin", "engine sin", "imported cos", "engine cos");
    auto row = [&](const char* label, const char* format, auto field) {
        out.print("  %-20s %13s %13s %13s %13s\n", label, figure(format, field(i.sine)).c_str(),
                  figure(format, field(e.sine)).c_str(), figure(format, field(i.cosine)).c_str(),
                  figure(format, field(e.cosine)).c_str());
    };
    row("worst |error|", "%.2f", [](const FunctionFigures& f) { return f.worst * units_per_value; });
    row("  at angle", "%.0f", [](const FunctionFigures& f) { return static_cast<double>(f.worst_angle); });
    row("mean |error|", "%.3f", [](const FunctionFigures& f) { return f.mean_abs * units_per_value; });
    row("RMS error", "%.3f", [](const FunctionFigures& f) { return f.rms * units_per_value; });
    row("signal to noise dB", "%.1f", [](const FunctionFigures& f) { return f.snr_db; });
    row("exact results", "%.0f", [](const FunctionFigures& f) { return static_cast<double>(f.exact); });
    if (i.sine.spectrum.computed) {
        row("SFDR dBc", "%.1f", [](const FunctionFigures& f) { return f.spectrum.sfdr_dbc; });
        row("SINAD dB", "%.1f", [](const FunctionFigures& f) { return f.spectrum.sinad_db; });
        row("ENOB bits", "%.2f", [](const FunctionFigures& f) { return f.spectrum.enob; });
    } else {
        out.print("  %-20s need all %u angles\n", "SFDR, SINAD, ENOB", angle_count);
    }
    out.print("  %-20s %13s %13s\n", "", "imported", "engine");
    out.print("  %-20s %13.3f %13.3f   angle units\n", "worst phase error", i.pair.worst_phase_units,
              e.pair.worst_phase_units);
    out.print("  %-20s %13.2f %13.2f   units\n", "worst magnitude err", i.pair.worst_magnitude * units_per_value,
              e.pair.worst_magnitude * units_per_value);
}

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
    nlohmann::ordered_json patterns = nlohmann::ordered_json::array();
    for (const Pattern& p : d.patterns)
        patterns.push_back({{"kind", pattern_key(p.kind)},
                            {"name", p.name},
                            {"evidence", p.evidence},
                            {"explained", count_json(p.explained, d.differing)}});
    return {{"differing", d.differing}, {"unexplained", d.unexplained}, {"patterns", patterns}};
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
    return {{"file", im.name},
            {"angles", count_json(c.compared, angle_count)},
            {"equal_to_engine", count_json(c.agree, c.compared)},
            {"largest_difference_units", c.largest_difference_units},
            {"first_differences", differing},
            {"diagnosis", diagnosis_json(im.diagnosis)},
            {"imported", analysis_json(im.imported)},
            {"engine_on_the_same_angles", analysis_json(im.engine)}};
}

nlohmann::ordered_json limit_json(const char* option, const std::optional<Limit>& limit)
{
    if (!limit) return {{"option", nullptr}, {"units", nullptr}};
    return {{"option", std::string(option) + "=" + limit->typed}, {"units", limit->units}};
}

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
                     {"stage", slot_stage(c.first->slot)},
                     {"register", slot_register(c.first->slot)},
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

// One row of the step sweep, from a pass of its own over all angles.
SweepRow sweep_row(const Reference& reference, int steps, bool timed)
{
    const int16_t gain = cordic_gain(steps);
    return {analyse(reference, steps_results(steps, gain)), timed ? steps_nanoseconds_per_call(steps, gain) : 0};
}

}  // namespace

Report build_report(const ReportRequest& request)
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
    if (request.imported) {
        ImportFigures im;
        im.name = request.import_name;
        im.results = request.imported;
        im.agreement = compare_with_engine(report.engine, *request.imported);
        im.imported = analyse(report.reference, *request.imported);
        Results same_angles = report.engine;
        same_angles.given = request.imported->given;
        same_angles.count = request.imported->count;
        im.engine = analyse(report.reference, same_angles);
        im.diagnosis = diagnose(report.engine, *request.imported);
        report.import = std::move(im);
    }
    report.verdict = judge(request, report);
    return report;
}

namespace {

void print_heading(const Report& r, Output& out)
{
    out.print("cordic-report: the %d-step fixed-point CORDIC sine and cosine on all %u angles\n", cordic_steps,
              angle_count);
    if (r.import) out.print("and the imported routine from %s beside it\n", r.import->name.c_str());
    out.print("Reference: MPFR at %d bits, rounded to long double (within %.1Le of the true values).\n",
              r.reference.precision_bits, r.reference.bound);
    out.print("Errors are the routine's value minus the reference; a unit is 1/16384.\n");
}

void print_engine_figures(const Report& r, Output& out)
{
    out.print("\n%s (angles 0 to 65535)\n", r.import ? "The engine over the full turn" : "Full turn");
    print_figures(out, r.full);
    out.print("\n%s (angles 0 to 16383)\n", r.import ? "The engine over the first quadrant" : "First quadrant");
    print_figures(out, r.first_quadrant);
    out.print("  as the statistics screen shows it: Worst error = %8.5f  Average error = %8.5f\n", r.screen.worst,
              r.screen.average);
}

void print_histogram(const Report& r, Output& out)
{
    out.print("\nSigned error of the engine over the full turn, in units (counts of %u angles)\n", angle_count);
    out.print("  %6s %8s %8s\n", "units", "sine", "cosine");
    for (int bin = -histogram_reach; bin <= histogram_reach; ++bin) {
        const size_t i = static_cast<size_t>(bin + histogram_reach);
        if (!r.full.sine.histogram[i] && !r.full.cosine.histogram[i]) continue;
        const std::string label = bin == -histogram_reach  ? text("<=%d", bin)
                                  : bin == histogram_reach ? text(">=%d", bin)
                                                           : text("%d", bin);
        out.print("  %6s %8u %8u\n", label.c_str(), r.full.sine.histogram[i], r.full.cosine.histogram[i]);
    }
}

// Each invariant labelled with exactly what it counts.
void print_invariants(const Report& r, Output& out)
{
    const Invariants& inv = r.invariants;
    out.print("\nInvariants of the engine over the full turn (angles where each holds)\n");
    out.print("  sin^2 + cos^2 - 1                            min %+.6f  max %+.6f  mean %+.6f\n", inv.magnitude_min,
              inv.magnitude_max, inv.magnitude_mean);
    out.print("  sin(-a) = -sin(a)                            %s\n", percent_of(inv.odd_sine, angle_count).c_str());
    out.print("  cos(-a) = cos(a)                             %s\n", percent_of(inv.even_cosine, angle_count).c_str());
    out.print("  a + 180: sine and cosine both change sign    %s\n", percent_of(inv.half_turn, angle_count).c_str());
    out.print("  180 - a: sine the same, cosine changes sign  %s\n", percent_of(inv.mirror, angle_count).c_str());
    out.print("  sin(90 - a) = cos(a)                         %s, at most %d units apart\n",
              percent_of(inv.complement, angle_count).c_str(), inv.complement_worst);
}

void print_library(const Report& r, Output& out)
{
    out.print("\nThe double-precision library (what the screens compare with) against the reference\n");
    out.print("  sine within %.2Le, cosine within %.2Le, the angle's rounding to double included:\n",
              r.library.sine_worst, r.library.cosine_worst);
    out.print("  %.1e of a unit at most, so the screens' figures are the engine's own\n",
              static_cast<double>(std::max(r.library.sine_worst, r.library.cosine_worst)) * units_per_value);
}

void print_sweep(const Report& r, Output& out)
{
    out.print("\nSteps against accuracy (full turn; worst, mean and RMS in units)\n");
    out.print("  %5s %6s %9s %9s %8s %8s %8s %8s %10s", "steps", "gain", "worst sin", "worst cos", "mean sin",
              "mean cos", "rms sin", "rms cos", "snr sin dB");
    out.print(r.timed ? " %8s\n" : "\n", "ns/call");
    for (const SweepRow& row : r.sweep) {
        const Analysis& a = row.analysis;
        const Rotation& rotation = a.rotation.value();
        out.print("  %5d %6d %9.2f %9.2f %8.2f %8.2f %8.2f %8.2f %10.1f", rotation.steps, rotation.gain,
                  a.sine.worst * units_per_value, a.cosine.worst * units_per_value, a.sine.mean_abs * units_per_value,
                  a.cosine.mean_abs * units_per_value, a.sine.rms * units_per_value, a.cosine.rms * units_per_value,
                  a.sine.snr_db);
        if (r.timed)
            out.print(" %8.1f\n", row.nanoseconds);
        else
            out.put("\n");
    }
    if (r.timed) out.print("  cordic_sin_cos itself: %.1f ns a call\n", r.engine_nanoseconds);
}

void print_verdict(const Verdict& v, Output& out)
{
    if (!v.given()) return;
    out.print("\nVerdict on %s: %s\n", routine_name(v.routine), v.passed() ? "pass" : "FAIL");
    for (const std::string& line : v.lines) out.print("  %s\n", line.c_str());
}

// With an import: one row per angle given, the imported values beside the
// engine's and the reference, both errors, and whether the two differ.
void write_import_csv(const Report& r, Output& out)
{
    out.print(
        "angle_units,degrees,imported_sine_units,imported_cosine_units,engine_sine_units,engine_cosine_units,"
        "reference_sine_fraction,reference_cosine_fraction,imported_error_sine_units,"
        "imported_error_cosine_units,engine_error_sine_units,engine_error_cosine_units,differs_from_engine\n");
    const Results& port = *r.import->results;
    for (uint32_t a = 0; a < angle_count && out.ok(); ++a) {
        if (!port.given[a]) continue;
        const int16_t ps = port.sine[a], pc = port.cosine[a];
        const int16_t es = r.engine.sine[a], ec = r.engine.cosine[a];
        const long double rs = r.reference.sine[a] * 16384, rc = r.reference.cosine[a] * 16384;
        out.print("%u,%.6f,%d,%d,%d,%d,%.21Lg,%.21Lg,%.9Lf,%.9Lf,%.9Lf,%.9Lf,%d\n", a, degrees(a), ps, pc, es, ec,
                  r.reference.sine[a], r.reference.cosine[a], ps - rs, pc - rc, es - rs, ec - rc, ps != es || pc != ec);
    }
}

}  // namespace

// With an import, the imported routine beside the engine comes first; the
// engine's own figures follow for comparison.
void print_table(const Report& r, Output& out)
{
    print_heading(r, out);
    if (r.import) print_import(out, *r.import);
    print_engine_figures(r, out);
    print_histogram(r, out);
    print_invariants(r, out);
    print_library(r, out);
    print_sweep(r, out);
    if (r.trace) print_trace(out, *r.trace);
    print_verdict(r.verdict, out);
}

std::string report_json(const Report& r)
{
    nlohmann::ordered_json sweep = nlohmann::ordered_json::array();
    for (const SweepRow& row : r.sweep) {
        nlohmann::ordered_json entry = analysis_json(row.analysis);
        if (r.timed) entry["nanoseconds_per_call"] = row.nanoseconds;
        sweep.push_back(entry);
    }
    const Invariants& inv = r.invariants;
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
          {"odd_sine", count_json(inv.odd_sine, angle_count)},
          {"even_cosine", count_json(inv.even_cosine, angle_count)},
          {"half_turn", count_json(inv.half_turn, angle_count)},
          {"mirror", count_json(inv.mirror, angle_count)},
          {"complement", count_json(inv.complement, angle_count)},
          {"complement_worst_units", inv.complement_worst}}},
        {"library",
         {{"sine_worst_error_fraction", static_cast<double>(r.library.sine_worst)},
          {"cosine_worst_error_fraction", static_cast<double>(r.library.cosine_worst)}}},
        {"sweep", sweep},
    };
    if (r.timed) summary["nanoseconds_per_call"] = r.engine_nanoseconds;
    if (r.trace) summary["trace"] = trace_json(*r.trace);
    if (r.import) summary["import"] = import_json(*r.import);
    summary["verdict"] = verdict_json(r.verdict);
    // A name that is not UTF-8 (an import file's) has its faulty bytes
    // replaced by U+FFFD instead of stopping the output.
    return summary.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void write_csv(const Report& r, Output& out)
{
    if (r.import) {
        write_import_csv(r, out);
        return;
    }
    out.print(
        "angle_units,degrees,sine_units,cosine_units,reference_sine_fraction,reference_cosine_fraction,"
        "error_sine_units,error_cosine_units\n");
    for (uint32_t a = 0; a < angle_count && out.ok(); ++a) {
        const int16_t s = r.engine.sine[a];
        const int16_t c = r.engine.cosine[a];
        const long double rs = r.reference.sine[a];
        const long double rc = r.reference.cosine[a];
        out.print("%u,%.6f,%d,%d,%.21Lg,%.21Lg,%.9Lf,%.9Lf\n", a, degrees(a), s, c, rs, rc, s - rs * 16384,
                  c - rc * 16384);
    }
}
