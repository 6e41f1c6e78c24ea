// The report of a member other than the default: computation, verdict and
// the table, JSON and CSV forms.
#include "report/member_report.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <future>

#include <nlohmann/json.hpp>

#include "report/json.h"
#include "support/output.h"
#include "support/parallel.h"

namespace {

// Computes a member's results and its reference, measures one against the other, applies the
// checks asked for and writes the outcome as text, JSON or CSV. member_report_build fills one
// MemberReport from the request and calls judge last, because the checks read figures stored by
// the steps before it. The writers and member_verdict_record take that report as const, so after
// the build they can run in whatever order suits the caller. An import, per-step values, timing
// and a trace are optional, and the writers test for each before they use it.
double degrees(const CordicFormat& f, uint64_t angle)
{
    // Multiplying first costs no precision: with at most 2^24 angles, angle * 360 stays far below
    // 2^53, and the turn is a power of two, so the quotient is exact too. For a turn of 65,536,
    // angle 16,384 gives 90.0.
    return static_cast<double>(angle) * 360.0 / static_cast<double>(f.turn);
}

// The integer angle is what identifies the place. Two decimals of a degree cannot: with 65,536
// angles a step is about 0.0055 degrees, so neighbouring angles can print the same degrees.
std::string angle_text(const CordicFormat& f, uint64_t angle)
{
    return report_text("%" PRIu64 " (%.2f deg)", angle, degrees(f, angle));
}

// Walks the member's whole turn in ascending order and counts the angles the port gives, so both
// results must be of the same format and the member must hold a value at every angle. An import of
// no angles leaves all the counts at their starting values.
MemberAgreement agreement_of(const MemberResults& member, const MemberResults& port)
{
    MemberAgreement a;
    for (uint64_t angle = 0; angle < member.format.turn; ++angle) {
        if (!port.given[angle]) continue;
        ++a.compared;
        // One operand is widened to 64 bits before the subtraction, so two int32_t values of
        // opposite sign cannot overflow it.
        const int64_t ds = std::llabs(int64_t{port.sine[angle]} - member.sine[angle]);
        const int64_t dc = std::llabs(int64_t{port.cosine[angle]} - member.cosine[angle]);
        if (ds == 0 && dc == 0) continue;
        ++a.differing;
        // At most ten angles are kept, however many differ; `differing` holds the full count. They
        // are in ascending order, and judge relies on that when it takes front() as the first
        // fault.
        if (a.first_differing.size() < 10) a.first_differing.push_back(angle);
        // Sine and cosine share one maximum. The strict comparison keeps the earliest angle on a
        // tie: differences of 1 at angle 5, 3 at angle 9 and 3 at angle 20 give 3 at angle 9.
        if (std::max(ds, dc) > a.largest_difference_units) {
            a.largest_difference_units = std::max(ds, dc);
            a.largest_difference_angle = angle;
        }
    }
    return a;
}

// Turns the stored figures into verdict lines, failures and checks, in a fixed order: agreement,
// worst error, per-step values, then the list of differing angles. A check that was not requested,
// or has no data, adds nothing. Call it once per report, since it appends and does not clear.
void judge(const MemberRequest& request, MemberReport& r)
{
    const std::string member = member_name(r.format);
    // Each check's line, kept with its name and the place of its first
    // fault for the CI forms.
    auto check = [&](std::string name, bool passed, const std::string& line, std::optional<CheckPlace> place) {
        // The same sentence goes to the verdict lines, to the failures if the check failed, and
        // into the check itself, so every form of the report words a result alike.
        r.verdict_lines.push_back(line);
        if (!passed) r.failures.push_back(line);
        r.checks.push_back({std::move(name), passed, line, std::move(place), false});
    };
    // The import's place of an angle: its file and the dump's line.
    auto import_place = [&](uint64_t angle) {
        const MemberResults& im = *r.imported;
        return CheckPlace{static_cast<uint32_t>(angle), r.import_name, im.line.empty() ? 0 : im.line[angle]};
    };
    if (r.imported) {
        const MemberAgreement& a = r.agreement;
        // With an allowance, a difference equal to the limit still passes: a largest difference of
        // 2 passes a limit of 2 and fails a limit of 1.5. Without one, a single differing angle
        // fails the check.
        const bool passed = request.allowed_difference
                                ? !(static_cast<double>(a.largest_difference_units) > request.allowed_difference->units)
                                : a.differing == 0;
        std::string line = report_text("agreement with the member %s: %s: %" PRIu64 " of %" PRIu64 " angles differ",
                                       member.c_str(), passed ? "pass" : "FAIL", a.differing, a.compared);
        if (a.differing)
            line += report_text(", by up to %" PRId64 " unit%s (at angle %" PRIu64 ")", a.largest_difference_units,
                                a.largest_difference_units == 1 ? "" : "s", a.largest_difference_angle);
        line += request.allowed_difference
                    ? "; limit: --allow-difference=" + request.allowed_difference->typed + " units from the member"
                    : std::string("; limit: bit for bit, none may differ");
        std::optional<CheckPlace> place;
        if (!passed)
            place = import_place(request.allowed_difference ? a.largest_difference_angle : a.first_differing.front());
        check("agreement with the member " + member, passed, line, place);
        // Marks a pass that was reached only through the allowance, so it can be told from
        // bit-for-bit equality. It must follow the check() call above, which appends the entry
        // that back() refers to.
        r.checks.back().passed_on_differences = passed && a.differing > 0;
    }
    if (request.max_error) {
        // The routine under test's results: the member's, the imported
        // ones, or those the per-step values end on.
        const MemberAnalysis& a = r.imported ? r.imported_figures : r.steps_figures ? *r.steps_figures : r.full;
        // On a tie the sine is reported, because the cosine has to be strictly worse to be chosen.
        const bool cosine_worse = a.cosine.worst_units > a.sine.worst_units;
        const MemberFunctionFigures& worst = cosine_worse ? a.cosine : a.sine;
        // A worst error exactly at the limit passes.
        const bool passed = !(worst.worst_units > request.max_error->units);
        std::optional<CheckPlace> place;
        // Only results read from a file have a place to point at. For the member's own results
        // `place` stays empty and the JSON gives a null first_fault.
        if (!passed && r.imported) place = import_place(worst.worst_angle);
        // The per-step file supplies a place only when there is no import, the same precedence as
        // in the choice of figures above. Its line is given as 0, not known.
        if (!passed && !r.imported && r.steps)
            place = CheckPlace{static_cast<uint32_t>(worst.worst_angle), r.steps_name, 0};
        check("worst error against the reference", passed,
              report_text("worst error against the reference: %s: %s %s units (%s at angle %" PRIu64
                          "); limit: --max-error=",
                          passed ? "pass" : "FAIL", r.on_port() ? "imported" : "member",
                          report_distinct_from(worst.worst_units, request.max_error->units).c_str(),
                          cosine_worse ? "cosine" : "sine", worst.worst_angle) +
                  request.max_error->typed,
              place);
    }
    // The step comparison was made before this point; its result is only worded here. An empty
    // c.first means that no value differed, so it decides both the pass and whether there is a
    // place.
    if (r.steps) {
        const StepCheck& c = *r.steps;
        std::optional<CheckPlace> place;
        if (c.first) place = CheckPlace{c.first->angle, r.steps_name, c.first->line};
        check("per-step agreement with the member " + member, !c.first,
              c.first ? "per-step agreement with the member " + member + ": FAIL: first at " +
                            steps_difference_text(*c.first) + "; limit: bit for bit"
                      : report_text("per-step agreement with the member %s: pass: %" PRIu64 " values of %" PRIu32
                                    " angles equal; limit: bit for bit",
                                    member.c_str(), c.values, c.angles),
              place);
    }
    // An extra line and not a check: it has no entry in r.checks and does not affect the outcome.
    // It also appears when the allowance let the differences pass.
    if (r.imported && r.agreement.differing) {
        std::string list;
        for (const uint64_t angle : r.agreement.first_differing)
            list += (list.empty() ? "" : ", ") + std::to_string(angle);
        // The stored list is complete exactly when its size equals the full count. With 7
        // differing angles all 7 are listed; with 12 the first 10 are followed by an ellipsis.
        const bool all = r.agreement.differing == r.agreement.first_differing.size();
        const std::string line =
            (all ? "the angles that differ: " : "the first angles that differ: ") + list + (all ? "" : ", ...");
        r.verdict_lines.push_back(line);
        // The list joins the failures only beside a failure that is already there, whichever check
        // caused it. Adding it without this test would put an entry among the failures of a report
        // that passed.
        if (!r.failures.empty()) r.failures.push_back(line);
    }
}

// Shared by the full turn, the first quadrant, the import and the member on the import's angles,
// so these tables line up and can be compared row by row.
void print_figures(Output& out, const CordicFormat& f, const MemberAnalysis& a)
{
    auto pair = [&](const char* label, const std::string& s, const std::string& c) {
        out.print("  %-22s %-26s %s\n", label, s.c_str(), c.c_str());
    };
    pair("", "sine", "cosine");
    pair("worst |error|", report_text("%.2f units", a.sine.worst_units),
         report_text("%.2f units", a.cosine.worst_units));
    pair("  at angle", angle_text(f, a.sine.worst_angle), angle_text(f, a.cosine.worst_angle));
    pair("mean |error|", report_text("%.3f units", a.sine.mean_abs_units),
         report_text("%.3f units", a.cosine.mean_abs_units));
    pair("RMS error", report_text("%.3f units", a.sine.rms_units), report_text("%.3f units", a.cosine.rms_units));
    pair("signal to noise", report_figure("%.1f dB", a.sine.snr_db), report_figure("%.1f dB", a.cosine.snr_db));
    // The share is of the angles analysed, not of the turn, so a partial import is measured
    // against the angles it gives.
    pair("exact results", report_percent_of(a.sine.exact, a.angles), report_percent_of(a.cosine.exact, a.angles));
    // The spectral figures need every angle of the turn. The sine's flag stands for both functions
    // here, as member_analyse computes the spectra of a whole turn or none. A quadrant or a
    // partial import takes the other branch and says what is lacking.
    if (a.sine.spectrum.computed) {
        const SpectralFigures& s = a.sine.spectrum;
        const SpectralFigures& c = a.cosine.spectrum;
        pair("SFDR", report_figure("%.1f dBc", s.sfdr_dbc) + report_text(" (spur at bin %u)", s.spur_bin),
             report_figure("%.1f dBc", c.sfdr_dbc) + report_text(" (spur at bin %u)", c.spur_bin));
        pair("SINAD", report_figure("%.1f dB", s.sinad_db), report_figure("%.1f dB", c.sinad_db));
        pair("ENOB", report_figure("%.2f bits", s.enob), report_figure("%.2f bits", c.enob));
    } else {
        out.print("  %-22s need all %" PRIu64 " angles\n", "SFDR, SINAD, ENOB", f.turn);
    }
    // The phase error is in the member's angle units, not in value units: with a turn of 65,536
    // one such unit is 360/65,536, about 0.0055 degrees.
    out.print("  %-22s %.3f angle units at angle %s\n", "worst phase error", a.worst_phase_units,
              angle_text(f, a.worst_phase_angle).c_str());
    out.print("  %-22s %.2f units at angle %s\n", "worst magnitude error", a.worst_magnitude_units,
              angle_text(f, a.worst_magnitude_angle).c_str());
}

// The default report's sections (table.cpp) in the member's numbers: its
// first quadrant, the histogram of its errors, the invariants of the
// routine under test and the sweep of 1 to N steps of its widths.
void print_sections(Output& out, const MemberReport& r)
{
    const CordicFormat& f = r.format;
    const MemberSections& m = r.sections;
    const uint64_t quarter = static_cast<uint64_t>(f.quarter_turn);
    out.print("\n%s (angles 0 to %" PRIu64 ")\n", r.imported ? "The member over the first quadrant" : "First quadrant",
              quarter - 1);
    print_figures(out, f, m.first_quadrant);
    // These two figures are fractions of one, unlike the unit figures around them; the JSON names
    // them with _fraction for that reason.
    out.print("  as the statistics screen shows it: Worst error = %8.5f  Average error = %8.5f\n", m.screen.worst,
              m.screen.average);

    out.print("\nSigned error of the member over the full turn, in units of 1/%ld (counts of %" PRIu64 " angles)\n",
              static_cast<long>(f.one), m.histogram.angles);
    out.print("  %6s %9s %9s\n", "units", "sine", "cosine");
    for (int bin = -histogram_reach; bin <= histogram_reach; ++bin) {
        // Shifts the signed bin to an array index: -histogram_reach becomes 0, an error of 0
        // becomes histogram_reach, and the last bin 2 * histogram_reach.
        const size_t i = static_cast<size_t>(bin + histogram_reach);
        // A row is left out only when both functions have no error in that bin, so a printed row
        // may still show a zero in one column. The JSON form keeps the empty bins.
        if (!m.histogram.sine[i] && !m.histogram.cosine[i]) continue;
        const std::string label = bin == -histogram_reach  ? report_text("<=%d", bin)
                                  : bin == histogram_reach ? report_text(">=%d", bin)
                                                           : report_text("%d", bin);
        out.print("  %6s %9" PRIu64 " %9" PRIu64 "\n", label.c_str(), m.histogram.sine[i], m.histogram.cosine[i]);
    }

    const MemberInvariants& inv = m.invariants;
    out.print("\nInvariants of the %s (angles where each holds)\n",
              r.imported ? "imported routine over the angles given" : "member over the full turn");
    // The prepared text is passed as an argument and not as the format, so a percent sign in it is
    // printed as it stands.
    out.print("%s", report_invariant_lines(inv).c_str());
    out.print("  largest |sine|, |cosine|                     %" PRId64 ", %" PRId64 " (%d-bit values: at most %" PRId64
              ", %s)\n",
              inv.largest_sine, inv.largest_cosine, f.value_bits, inv.value_limit,
              std::max(inv.largest_sine, inv.largest_cosine) <= inv.value_limit ? "within" : "BEYOND");

    out.print("\nSteps against accuracy of %s (full turn; worst, mean and RMS in units of 1/%ld)\n",
              member_name(f).c_str(), static_cast<long>(f.one));
    out.print("  %5s %8s %11s %11s %10s %10s %10s %10s %10s", "steps", "gain", "worst sin", "worst cos", "mean sin",
              "mean cos", "rms sin", "rms cos", "snr sin dB");
    // When the calls were not timed, the format is just a line end and the extra argument goes
    // unused, which printf-style formatting permits. The row loop below tests the same flag, to
    // keep heading and rows at the same number of columns.
    out.print(r.timed ? " %8s\n" : "\n", "ns/call");
    for (const MemberSweepRow& row : m.sweep) {
        out.print("  %5d %8ld %11.2f %11.2f %10.2f %10.2f %10.2f %10.2f %10.1f", row.format.steps,
                  static_cast<long>(row.format.gain), row.sine.worst_units, row.cosine.worst_units,
                  row.sine.mean_abs_units, row.cosine.mean_abs_units, row.sine.rms_units, row.cosine.rms_units,
                  row.sine.snr_db);
        if (r.timed)
            out.print(" %8.1f\n", row.nanoseconds);
        else
            out.put("\n");
    }
}

// nlohmann reads a braced list whose elements are all pairs starting with a string as an object,
// so this gives {"count": ..., "out_of": ...} and not an array of arrays. The other JSON builders
// here depend on the same rule.
nlohmann::ordered_json count_json(uint64_t count, uint64_t out_of)
{
    return {{"count", count}, {"out_of", out_of}};
}

// One function's histogram as the default summary's JSON has it: every bin,
// the end bins marked as holding the errors beyond them.
nlohmann::ordered_json histogram_json(const std::array<uint64_t, 2 * histogram_reach + 1>& counts, uint64_t angles)
{
    // Made an array explicitly: a default-constructed value is null and would only become an array
    // at the first push_back. The other lists below start the same way, so that an empty one is
    // written as [] and not null.
    nlohmann::ordered_json bins = nlohmann::ordered_json::array();
    for (int bin = -histogram_reach; bin <= histogram_reach; ++bin) {
        nlohmann::ordered_json entry = {{"error_units", bin},
                                        {"count", counts[static_cast<size_t>(bin + histogram_reach)]}};
        if (bin == -histogram_reach) entry["clamped"] = "at or below";
        if (bin == histogram_reach) entry["clamped"] = "at or above";
        bins.push_back(entry);
    }
    return {{"out_of", angles}, {"bins", bins}};
}

// The sections as the default summary's JSON names them, in the member's
// units (_units: of 1/one; _fraction: of one).
nlohmann::ordered_json sections_json(const MemberReport& r)
{
    const MemberSections& m = r.sections;
    const MemberInvariants& inv = m.invariants;
    // Odd sine and even cosine share one out_of, as both compare an angle with its negative. The
    // half turn, mirror and complement relations each carry their own, so each count must be read
    // against the number beside it.
    nlohmann::ordered_json invariants = {{"routine", r.imported ? "imported" : "member"},
                                         {"magnitude_min_fraction", inv.magnitude_min},
                                         {"magnitude_max_fraction", inv.magnitude_max},
                                         {"magnitude_mean_fraction", inv.magnitude_mean},
                                         {"odd_sine", count_json(inv.odd_sine, inv.negated_out_of)},
                                         {"even_cosine", count_json(inv.even_cosine, inv.negated_out_of)},
                                         {"half_turn", count_json(inv.half_turn, inv.half_turn_out_of)},
                                         {"mirror", count_json(inv.mirror, inv.mirror_out_of)},
                                         {"complement", count_json(inv.complement, inv.complement_out_of)},
                                         {"complement_worst_units", inv.complement_worst},
                                         {"largest_sine_units", inv.largest_sine},
                                         {"largest_cosine_units", inv.largest_cosine},
                                         {"value_limit_units", inv.value_limit}};
    nlohmann::ordered_json sweep = nlohmann::ordered_json::array();
    for (const MemberSweepRow& row : m.sweep) {
        // A shorter object than function_json makes: degrees, the exact count and the spectrum are
        // left out of the sweep's rows.
        auto function = [](const MemberFunctionFigures& g) {
            return nlohmann::ordered_json{{"worst_error_units", g.worst_units},
                                          {"worst_at_angle_units", g.worst_angle},
                                          {"mean_abs_error_units", g.mean_abs_units},
                                          {"rms_error_units", g.rms_units},
                                          {"snr_db", json_figure(g.snr_db)}};
        };
        nlohmann::ordered_json entry = {{"format", member_name(row.format)},
                                        {"steps", row.format.steps},
                                        {"gain_units", row.format.gain},
                                        {"sine", function(row.sine)},
                                        {"cosine", function(row.cosine)}};
        // Without timing the key is absent, so a reader cannot take a zero for a measured time.
        if (r.timed) entry["nanoseconds_per_call"] = row.nanoseconds;
        sweep.push_back(entry);
    }
    return {
        {"statistics_screen", {{"worst_error_fraction", m.screen.worst}, {"average_error_fraction", m.screen.average}}},
        {"invariants", invariants},
        {"sweep", sweep}};
}

// `angles` must be the number of angles analysed, not the turn: it is what the exact count is out
// of, and for an import it can be smaller.
nlohmann::ordered_json function_json(const CordicFormat& f, const MemberFunctionFigures& g, uint64_t angles)
{
    nlohmann::ordered_json json = {{"worst_error_units", g.worst_units},
                                   {"worst_at_angle_units", g.worst_angle},
                                   {"worst_at_degrees", degrees(f, g.worst_angle)},
                                   {"mean_abs_error_units", g.mean_abs_units},
                                   {"rms_error_units", g.rms_units},
                                   {"snr_db", json_figure(g.snr_db)},
                                   {"exact", {{"count", g.exact}, {"out_of", angles}}}};
    if (g.spectrum.computed) json["spectrum"] = json_spectrum(g.spectrum);
    return json;
}

nlohmann::ordered_json analysis_json(const MemberAnalysis& a)
{
    return {{"angles", a.angles},
            {"sine", function_json(a.format, a.sine, a.angles)},
            {"cosine", function_json(a.format, a.cosine, a.angles)},
            {"pair",
             {{"worst_phase_error_angle_units", a.worst_phase_units},
              {"worst_phase_at_angle_units", a.worst_phase_angle},
              {"worst_magnitude_error_units", a.worst_magnitude_units},
              {"worst_magnitude_at_angle_units", a.worst_magnitude_angle}}}};
}

nlohmann::ordered_json member_format_json(const CordicFormat& f)
{
    // Copies only the first f.steps entries, those the member's steps use, so the JSON list is as
    // long as the member has steps.
    std::vector<int32_t> arc_tan(f.arc_tan, f.arc_tan + f.steps);
    return {{"name", member_name(f)},
            {"value_bits", f.value_bits},
            {"angle_bits", f.angle_bits},
            {"steps", f.steps},
            {"one_units", f.one},
            {"turn_angle_units", f.turn},
            {"gain_units", f.gain},
            {"arc_tan_angle_units", arc_tan},
            {"value_register_bits", f.value_register_bits},
            {"angle_register_bits", f.angle_register_bits}};
}

// The first differing angles, the member's results and the port's, and the
// dump's line of each (null where not known).
nlohmann::ordered_json first_differences_json(const MemberReport& r)
{
    // Needs an import, so the caller tests r.imported first. It covers the stored angles only, ten
    // at most, and does not look for further differences.
    const MemberResults& port = *r.imported;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const uint64_t a : r.agreement.first_differing) {
        const uint64_t line = port.line.empty() ? 0 : port.line[a];
        list.push_back({{"angle_units", a},
                        {"member", {{"sine_units", r.member.sine[a]}, {"cosine_units", r.member.cosine[a]}}},
                        {"imported", {{"sine_units", port.sine[a]}, {"cosine_units", port.cosine[a]}}},
                        {"dump_line", line ? nlohmann::ordered_json(line) : nlohmann::ordered_json()}});
    }
    return list;
}

}  // namespace

// Runs the whole computation in an order that overlaps the slow parts: spectrum planning and
// memory clearing beside the reference, then the two analysis passes beside each other. What
// follows them needs their results and runs in sequence.
MemberReport member_report_build(const MemberRequest& request)
{
    MemberReport r;
    r.format = request.format;
    // Comes first so that the planning has the time of the reference and the results to run in; a
    // whole-turn analysis that starts too early would only wait for it.
    member_prepare_spectrum(r.format.angle_bits);
    // The results' memory, 2^P values of each function, is cleared (its
    // first touch, on one thread) beside the reference's computation.
    std::future<MemberResults> sized = std::async(std::launch::async, [&] {
        MemberResults m;
        m.sine.resize(r.format.turn);
        m.cosine.resize(r.format.turn);
        return m;
    });
    r.reference = member_reference(r.format.angle_bits);
    // get() waits for the clearing thread and takes over its arrays. It must come before the
    // results are computed into r.member.
    r.member = sized.get();
    member_compute_results(r.format, r.member);
    // The full turn's pass (with the first quadrant's figures) and the
    // sections' pass, side by side, each on half the cores: with a thread
    // for every core each, the spectra's threads beside them were starved
    // and finished after both.
    const unsigned cores = parallel_cores();
    // Each pass gets at least one thread. With 8 cores the split is 4 and 4, with 5 it is 2 and 3,
    // and with a single core both passes still get one.
    const unsigned analysis_workers = std::max(1u, cores / 2);
    // Declared before the future on purpose: the other thread writes into it by reference. If
    // something below throws, the future is destroyed first, and its destructor waits for that
    // thread while this object still exists.
    MemberAnalysis first_quadrant;
    std::future<MemberAnalysis> full = std::async(
        std::launch::async, [&] { return member_analyse(r.reference, r.member, first_quadrant, analysis_workers); });
    // The invariants are the routine under test's.
    r.sections = member_sections(r.reference, r.member, request.imported ? *request.imported : r.member,
                                 std::max(1u, cores - analysis_workers));
    // Until this returns, first_quadrant may still be being written, and r.reference and r.member
    // are being read by the other thread, so none of them may be used otherwise or changed above
    // this line.
    r.full = full.get();
    // Completes the sections from the full turn's and first quadrant's figures, so it needs both
    // passes finished.
    member_sections_complete(r.sections, r.full, first_quadrant, request.timing);
    r.timed = request.timing;
    // Timed only after the passes have been joined, so their threads do not compete with the calls
    // being measured.
    if (request.timing) r.nanoseconds = member_nanoseconds_per_call(r.format);
    if (request.trace) r.trace = member_trace(r.format, *request.trace);
    if (request.imported) {
        r.imported = request.imported;
        r.import_name = request.import_name;
        r.agreement = agreement_of(r.member, *request.imported);
        r.imported_figures = member_analyse(r.reference, *request.imported);
        // The member's own values with the import's choice of angles, so both tables cover the
        // same set and a gap in the import cannot make one look better. `given` and `count` are
        // replaced together, as they describe the same set. The copy takes the full arrays, 2^P
        // values of each function.
        MemberResults same = r.member;
        same.given = request.imported->given;
        same.count = request.imported->count;
        r.member_figures = member_analyse(r.reference, same);
    }
    if (request.port_steps) {
        r.steps = request.port_steps->check;
        r.steps_name = request.steps_name;
        // End results from the per-step file are analysed only when there is no import, which
        // takes precedence in judge. With none present steps_figures stays empty and the error
        // check falls back to the member's full turn.
        if (!request.imported && request.port_steps->results.count)
            r.steps_figures = member_analyse(r.reference, request.port_steps->results);
    }
    // Must come after everything above: it reads the agreement, the three sets of figures and the
    // step check, and an optional part not yet stored would be silently passed over.
    judge(request, r);
    return r;
}

// Copies what the verdict needs out of the report, so the record holds its own data. `given` is
// false when no check was made, which tells "nothing asked" from a pass.
VerdictRecord member_verdict_record(const MemberReport& r)
{
    VerdictRecord v;
    v.routine = r.on_port() ? "the imported routine" : "the member";
    v.member = member_name(r.format);
    v.checks = r.checks;
    if (r.imported)
        for (const uint64_t angle : r.agreement.first_differing)
            v.first_differing.push_back(static_cast<uint32_t>(angle));
    v.given = !r.checks.empty();
    v.passed = r.passed();
    return v;
}

void member_report_table(const MemberReport& r, Output& out)
{
    const CordicFormat& f = r.format;
    out.print("cordic-report: format %s (%d value bits, %d angle bits, %d steps):\n", member_name(f).c_str(),
              f.value_bits, f.angle_bits, f.steps);
    out.print("the fixed-point CORDIC sine and cosine on all %" PRIu64 " angles\n", f.turn);
    if (r.imported) out.print("and the imported routine from %s beside it\n", r.import_name.c_str());
    out.print(
        "Numbers: one = %ld, a turn = %" PRIu64 " angle units, gain = %ld; registers: x and y %d bits, z %d bits\n",
        static_cast<long>(f.one), f.turn, static_cast<long>(f.gain), f.value_register_bits, f.angle_register_bits);
    out.print("Arctangents:");
    for (int i = 0; i < f.steps; ++i) out.print(" %ld", static_cast<long>(f.arc_tan[i]));
    out.print("\nReference: MPFR at %d bits, rounded to long double%s (within %.1Le of the true values).\n",
              r.reference.precision_bits, r.reference.added ? ", on a coarse and a fine grid added" : "",
              r.reference.bound);
    out.print("Errors are the routine's value minus the reference; a unit is 1/%ld.\n", static_cast<long>(f.one));
    if (r.imported) {
        const MemberAgreement& a = r.agreement;
        out.print("\nImported results: %s, %" PRIu64 " of %" PRIu64 " angles\n", r.import_name.c_str(), a.compared,
                  f.turn);
        // Counted over the angles the import gives: with 1,000 compared and 10 differing, 990 of
        // 1,000 are equal, whatever the size of the turn.
        out.print("  equal to the member bit for bit: %s\n",
                  report_percent_of(a.compared - a.differing, a.compared).c_str());
        out.print("\nThe imported routine over the angles given\n");
        print_figures(out, f, r.imported_figures);
        out.print("\nThe member over the same angles\n");
        print_figures(out, f, r.member_figures);
    }
    out.print("\n%s (angles 0 to %" PRIu64 ")\n", r.imported ? "The member over the full turn" : "Full turn",
              f.turn - 1);
    print_figures(out, f, r.full);
    if (r.timed) out.print("  cordic_format_sin_cos: %.1f ns a call\n", r.nanoseconds);
    print_sections(out, r);
    if (r.trace) {
        const MemberTrace& t = *r.trace;
        out.print("\nTrace of angle %s through the %d steps\n", angle_text(f, t.angle).c_str(), f.steps);
        out.print("  fold:   quadrant %d (of 0 to 3), reduced angle r = %u\n", t.quadrant, t.reduced);
        out.print("  start:  x = gain = %d, y = %d, z = -r = %d\n", t.x0, t.y0, t.z0);
        out.print("  %4s %4s %9s %9s %9s %9s\n", "step", "turn", "arctan", "x", "y", "z");
        for (size_t i = 0; i < t.steps.size(); ++i) {
            const MemberStep& s = t.steps[i];
            out.print("  %4zu %4s %9ld %9d %9d %9d\n", i, s.counter_clockwise ? "ccw" : "cw",
                      static_cast<long>(f.arc_tan[i]), s.x, s.y, s.z);
        }
        // The signs are those of the two functions in each quadrant: cosine is negative in
        // quadrants 1 and 2, sine in 2 and 3. At 200 degrees, quadrant 2, both show a minus; at
        // 120 degrees, quadrant 1, only the cosine does.
        out.print("  unfold: cosine = %sx = %d, sine = %sy = %d\n", t.quadrant == 1 || t.quadrant == 2 ? "-" : "",
                  t.cosine, t.quadrant >= 2 ? "-" : "", t.sine);
    }
    // With no check requested there are no lines, and the verdict is left out entirely instead of
    // being shown as a pass.
    if (!r.verdict_lines.empty()) {
        out.print("\nVerdict on %s: %s\n", r.on_port() ? "the imported routine" : "the member",
                  r.passed() ? "pass" : "FAIL");
        for (const std::string& line : r.verdict_lines) out.print("  %s\n", line.c_str());
    }
}

std::string member_report_json(const MemberReport& r)
{
    // An ordered_json keeps its keys in the order of insertion, so the order of the statements
    // here is the order in the output.
    nlohmann::ordered_json json = {
        {"format_version", json_format_version},
        {"tool", {{"name", "cordic-report"}, {"version", CORDIC_VERSION}}},
        {"format", member_format_json(r.format)},
        {"angles", r.format.turn},
        {"reference",
         {{"method", r.reference.added ? "MPFR on a coarse and a fine grid, added in long double" : "MPFR"},
          {"precision_bits", r.reference.precision_bits},
          {"bound_fraction", static_cast<double>(r.reference.bound)}}},
        {"full_turn", analysis_json(r.full)},
        {"first_quadrant", analysis_json(r.sections.first_quadrant)},
    };
    const MemberHistogram& h = r.sections.histogram;
    // Added to the objects analysis_json made above. Only the full turn gets a histogram; the
    // first quadrant and the import's figures have none.
    json["full_turn"]["sine"]["histogram"] = histogram_json(h.sine, h.angles);
    json["full_turn"]["cosine"]["histogram"] = histogram_json(h.cosine, h.angles);
    const nlohmann::ordered_json sections = sections_json(r);
    // Lifts the sections' keys to the top level, in their own order. Assignment replaces an
    // existing key, so a new section must not reuse a name already present in `json`.
    for (auto at = sections.begin(); at != sections.end(); ++at) json[at.key()] = at.value();
    if (r.timed) json["nanoseconds_per_call"] = r.nanoseconds;
    if (r.trace) {
        const MemberTrace& t = *r.trace;
        nlohmann::ordered_json steps = nlohmann::ordered_json::array();
        for (size_t i = 0; i < t.steps.size(); ++i)
            steps.push_back({{"step", i},
                             {"turn", t.steps[i].counter_clockwise ? "ccw" : "cw"},
                             {"arc_tan_angle_units", r.format.arc_tan[i]},
                             {"x_units", t.steps[i].x},
                             {"y_units", t.steps[i].y},
                             {"z_angle_units", t.steps[i].z}});
        json["trace"] = {{"angle_units", t.angle},
                         {"gain_units", r.format.gain},
                         {"quadrant", t.quadrant},
                         {"reduced_angle_units", t.reduced},
                         {"start", {{"x_units", t.x0}, {"y_units", t.y0}, {"z_angle_units", t.z0}}},
                         {"steps", steps},
                         {"sine_units", t.sine},
                         {"cosine_units", t.cosine}};
    }
    if (r.imported) {
        const MemberAgreement& a = r.agreement;
        json["import"] = {{"file", r.import_name},
                          {"angles", {{"count", a.compared}, {"out_of", r.format.turn}}},
                          {"equal_to_member", {{"count", a.compared - a.differing}, {"out_of", a.compared}}},
                          {"largest_difference_units", a.largest_difference_units},
                          {"first_differing_angle_units", a.first_differing},
                          {"first_differences", first_differences_json(r)},
                          {"imported", analysis_json(r.imported_figures)},
                          {"member_on_the_same_angles", analysis_json(r.member_figures)}};
    }
    if (r.steps) {
        const StepCheck& c = *r.steps;
        // Stays null when every value agreed, so first_difference is present in both cases.
        nlohmann::ordered_json first = nullptr;
        if (c.first)
            first = {{"angle_units", c.first->angle},
                     {"stage", steps_slot_stage(c.first->slot, r.format.steps)},
                     {"register", steps_slot_register(c.first->slot, r.format.steps)},
                     {"expected", c.first->expected},
                     {"found", c.first->found},
                     {"line", c.first->line}};
        json["import_steps"] = {
            {"file", r.steps_name}, {"angles", c.angles}, {"values", c.values}, {"first_difference", first}};
    }
    nlohmann::ordered_json checks = nlohmann::ordered_json::array();
    for (const VerdictCheck& c : r.checks) {
        nlohmann::ordered_json first = nullptr;
        // A failed check may also have no place, as when the member's own results exceed the error
        // limit, so a null first_fault does not mean a pass; `passed` tells that.
        if (c.place)
            first = {{"angle_units", c.place->angle},
                     {"file", c.place->file},
                     {"dump_line", c.place->line ? nlohmann::ordered_json(c.place->line) : nlohmann::ordered_json()}};
        checks.push_back({{"name", c.name}, {"passed", c.passed}, {"first_fault", first}});
    }
    json["verdict"] = {{"routine", r.on_port() ? "imported" : "member"},
                       {"given", !r.verdict_lines.empty()},
                       {"passed", r.passed()},
                       {"checks", checks},
                       {"lines", r.verdict_lines}};
    // File names can hold bytes that are not valid UTF-8, on which dump() throws by default. The
    // replace handler writes U+FFFD for them, so such a name cannot cost the whole report.
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Writes one row per angle, in one of two layouts: with an import, its values beside the member's
// at the angles given; otherwise the member alone over the full turn. A reader has to go by the
// heading row, as the columns differ.
void member_report_csv(const MemberReport& r, Output& out)
{
    const CordicFormat& f = r.format;
    out.print("# format %s: values in units of 1/%ld, angles in units of 1/%" PRIu64 " of a turn\n",
              member_name(f).c_str(), static_cast<long>(f.one), f.turn);
    const auto one = static_cast<long double>(f.one);
    if (r.imported) {
        out.print(
            "angle_units,degrees,imported_sine_units,imported_cosine_units,member_sine_units,member_cosine_units,"
            "reference_sine_fraction,reference_cosine_fraction,imported_error_sine_units,"
            "imported_error_cosine_units,member_error_sine_units,member_error_cosine_units,differs_from_member\n");
        const MemberResults& port = *r.imported;
        // Stops as soon as the output reports an error, since a turn can have 2^24 rows. The loop
        // of the other layout does the same.
        for (uint64_t a = 0; a < f.turn && out.ok(); ++a) {
            if (!port.given[a]) continue;
            long double rs, rc;
            r.reference.at(a, rs, rc);
            const int32_t ps = port.sine[a], pc = port.cosine[a], ms = r.member.sine[a], mc = r.member.cosine[a];
            // The reference is scaled to units before it is subtracted, in long double: with one =
            // 4096 at 45 degrees it is about 2896.309, so a result of 2896 has an error of about
            // -0.309. 21 significant digits are enough to read back a long double with a 64-bit
            // significand unchanged.
            out.print("%" PRIu64 ",%.6f,%d,%d,%d,%d,%.21Lg,%.21Lg,%.9Lf,%.9Lf,%.9Lf,%.9Lf,%d\n", a, degrees(f, a), ps,
                      pc, ms, mc, rs, rc, ps - rs * one, pc - rc * one, ms - rs * one, mc - rc * one,
                      ps != ms || pc != mc);
        }
        return;
    }
    out.print(
        "angle_units,degrees,sine_units,cosine_units,reference_sine_fraction,reference_cosine_fraction,"
        "error_sine_units,error_cosine_units\n");
    for (uint64_t a = 0; a < f.turn && out.ok(); ++a) {
        long double rs, rc;
        r.reference.at(a, rs, rc);
        const int32_t s = r.member.sine[a], c = r.member.cosine[a];
        out.print("%" PRIu64 ",%.6f,%d,%d,%.21Lg,%.21Lg,%.9Lf,%.9Lf\n", a, degrees(f, a), s, c, rs, rc, s - rs * one,
                  c - rc * one);
    }
}
