// The readable table of the report, for a terminal (table.h).
#include "report/table.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "cordic/cordic.h"
#include "report/report.h"
#include "support/output.h"
#include "support/shown_text.h"

namespace {

// 0.000641 (10.50 units)
std::string value_and_units(double v)
{
    // v is an error as a fraction of 1.0, and the scale turns it into units: an error of 0.001
    // prints as 0.001000 (16.38 units).
    return report_text("%.6f (%.2f units)", v, v * report_units_per_value);
}

std::string angle_text(uint16_t angle)
{
    // A quarter turn, 16384, prints as 16384 (90.00 deg); the largest angle a uint16_t holds,
    // 65535, prints as 65535 (359.99 deg), so a full 360 never shows.
    return report_text("%u (%.2f deg)", angle, report_degrees(angle));
}

void print_pair(Output& out, const char* label, const std::string& sine, const std::string& cosine)
{
    // The widths are minimums: a longer sine text pushes the cosine text to the right rather than
    // being cut.
    out.print("  %-22s %-26s %s\n", label, sine.c_str(), cosine.c_str());
}

void print_figures(Output& out, const Analysis& a)
{
    print_pair(out, "", "sine", "cosine");
    print_pair(out, "worst |error|", value_and_units(a.sine.worst), value_and_units(a.cosine.worst));
    print_pair(out, "  at angle", angle_text(a.sine.worst_angle), angle_text(a.cosine.worst_angle));
    print_pair(out, "mean |error|", value_and_units(a.sine.mean_abs), value_and_units(a.cosine.mean_abs));
    print_pair(out, "RMS error", value_and_units(a.sine.rms), value_and_units(a.cosine.rms));
    // report_figure prints "none" where the ratio is not finite, so the row keeps both its
    // columns.
    print_pair(out, "signal to noise", report_figure("%.1f dB", a.sine.snr_db),
               report_figure("%.1f dB", a.cosine.snr_db));
    print_pair(out, "exact results", report_percent_of(a.sine.exact, a.angles),
               report_percent_of(a.cosine.exact, a.angles));
    // The sine's flag decides for both functions. Without a spectrum the three rows are left out
    // here, where print_import says why instead.
    if (a.sine.spectrum.computed) {
        const SpectralFigures& s = a.sine.spectrum;
        const SpectralFigures& c = a.cosine.spectrum;
        // The bin is appended whatever the figure is, so it still follows when the SFDR itself
        // reads "none".
        print_pair(out, "SFDR", report_figure("%.1f dBc", s.sfdr_dbc) + report_text(" (spur at bin %u)", s.spur_bin),
                   report_figure("%.1f dBc", c.sfdr_dbc) + report_text(" (spur at bin %u)", c.spur_bin));
        print_pair(out, "SINAD", report_figure("%.1f dB", s.sinad_db), report_figure("%.1f dB", c.sinad_db));
        print_pair(out, "ENOB", report_figure("%.2f bits", s.enob), report_figure("%.2f bits", c.enob));
    }
    // Phase and magnitude are errors of the sine and cosine taken together, so each has a single
    // value and bypasses print_pair; the label keeps the same width of 22 so that the values line
    // up.
    out.print("  %-22s %.3f angle units at angle %s\n", "worst phase error", a.pair.worst_phase_units,
              angle_text(a.pair.worst_phase_angle).c_str());
    out.print("  %-22s %s at angle %s\n", "worst magnitude error", value_and_units(a.pair.worst_magnitude).c_str(),
              angle_text(a.pair.worst_magnitude_angle).c_str());
}

// A port's register as the trace shows it: signed, or "-" where not given.
std::string port_value(const std::optional<uint16_t>& v)
{
    // The slot holds the register's 16 bits without a sign; the cast reads them as two's
    // complement, so 65535 shows as -1.
    return v ? std::to_string(static_cast<int16_t>(*v)) : std::string("-");
}

// With the port's values (--import-steps), its x, y and z stand beside the
// engine's, and the first step where one differs is marked.
void print_trace(Output& out, const Trace& t,
                 const std::optional<std::array<std::optional<uint16_t>, step_slots>>& port)
{
    out.print("\nTrace of angle %s through the %d steps\n", angle_text(t.angle).c_str(), cordic_steps);
    out.print("  fold:   quadrant %d (of 0 to 3), reduced angle r = %u\n", t.quadrant, t.reduced);
    out.print("  start:  x = gain = %d, y = %d, z = -r = %d\n", t.x0, t.y0, t.z0);
    bool marked = false;
    // False without a port and for a slot the port did not give, so a gap in its values is never
    // taken for a difference. The port's bits are read as signed before comparing, since the
    // engine's value comes as a signed int: 65535 in the slot equals an engine value of -1.
    auto differs = [&](size_t slot, int engine) {
        return port && (*port)[slot] && static_cast<int16_t>(*(*port)[slot]) != engine;
    };
    if (port) {
        // Slots 2, 3 and 4 hold the port's x, y and z before the first step. A difference here
        // claims the mark, and no step below is marked after it.
        const bool start = differs(2, t.x0) || differs(3, t.y0) || differs(4, t.z0);
        out.print("  port:   x = %s, y = %s, z = %s%s\n", port_value((*port)[2]).c_str(),
                  port_value((*port)[3]).c_str(), port_value((*port)[4]).c_str(),
                  start ? "   <- the first that differs" : "");
        marked = start;
    }
    // Each step's arctangent from the engine's published table, as the
    // rotation reads it.
    out.print("  %4s %4s %7s %7s %7s %7s", "step", "turn", "arctan", "x", "y", "z");
    // Without a port the format is the newline alone and the four headings go unused; the line
    // begun above needs its end either way.
    out.print(port ? " %7s %7s %7s %7s\n" : "\n", "port d", "port x", "port y", "port z");
    for (size_t i = 0; i < t.steps.size(); ++i) {
        const TraceStep& s = t.steps[i];
        // i is both the step's number and the index into the arctangent table, so the trace may
        // not hold more steps than the table has entries.
        out.print("  %4zu %4s %7d %7d %7d %7d", i, report_turn_name(s), cordic_tables.arc_tan[i], s.x, s.y, s.z);
        if (!port) {
            out.put("\n");
            continue;
        }
        // Four slots to a step, after the five that precede the first: step 0 has slots 5 to 8,
        // step 1 has 9 to 12, in the order direction, x, y, z.
        const size_t d = 5 + 4 * i;
        // The direction is compared as a number, counter_clockwise being 1 when true and 0 when
        // false, and the port's column shows that number rather than "ccw" or "cw". Testing
        // `marked` first limits the mark to one line of the trace.
        const bool here = !marked && (differs(d, s.counter_clockwise) || differs(d + 1, s.x) || differs(d + 2, s.y) ||
                                      differs(d + 3, s.z));
        marked = marked || here;
        out.print(" %7s %7s %7s %7s%s\n", port_value((*port)[d]).c_str(), port_value((*port)[d + 1]).c_str(),
                  port_value((*port)[d + 2]).c_str(), port_value((*port)[d + 3]).c_str(),
                  here ? "   <- the first that differs" : "");
    }
    // These choose only the minus signs in the text; the values printed are the trace's own
    // finished ones. Quadrant 0 negates neither, 1 the cosine, 2 both and 3 the sine.
    const bool negate_cosine = t.quadrant == 1 || t.quadrant == 2;
    const bool negate_sine = t.quadrant >= 2;
    out.print("  unfold: cosine = %sx = %d, sine = %sy = %d\n", negate_cosine ? "-" : "", t.cosine,
              negate_sine ? "-" : "", t.sine);
    // The last slot is the cosine and the one before it the sine. They are shown without a mark,
    // which covers the start and the steps only.
    if (port)
        out.print("  port:   cosine = %s, sine = %s\n", port_value((*port)[step_slots - 1]).c_str(),
                  port_value((*port)[step_slots - 2]).c_str());
}

void print_import(Output& out, const ImportFigures& im)
{
    const EngineAgreement& c = im.agreement;
    // The line stays open so that the range can follow when some angles are missing. Runs 0 to 99
    // and 200 to 299, for example, add "(2 runs, from 0 to 299)", which gives the outer ends and
    // not the gap.
    out.print("\nImported results: %s, %u of %u angles", shown_text(im.name).c_str(), c.compared, angle_count);
    // Which ones, when not all: one run, or how many runs from where to where.
    if (c.compared != angle_count && im.runs.size() == 1)
        out.print(" (%u to %u)", im.runs[0].first, im.runs[0].second);
    else if (c.compared != angle_count && !im.runs.empty())
        out.print(" (%zu runs, from %u to %u)", im.runs.size(), im.runs.front().first, im.runs.back().second);
    out.print("\n");
    out.print("  equal to the engine bit for bit: %s\n", report_percent_of(c.agree, c.compared).c_str());
    // With no differing angle listed, both the list and the diagnosis are left out.
    if (!c.first_differences.empty()) {
        // compared - agree is how many angles differ. When that exceeds the length of the list,
        // the list is only a beginning and the heading says so.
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
    // The engine's figures here are not those of the full turn: report_build measures it again
    // over just the angles the import gives, so that the columns compare like with like.
    const Analysis& e = im.engine;
    const Analysis& i = im.imported;
    out.print("  Over the angles given (units of " REPORT_UNIT_TEXT ")\n");
    out.print("  %-20s %13s %13s %13s %13s\n", "", "imported sin", "engine sin", "imported cos", "engine cos");
    // One line of the comparison: `field` picks the same figure from all four sets and `format`
    // prints each. report_figure takes a double, so fields that are integers convert themselves
    // and use "%.0f".
    auto row = [&](const char* label, const char* format, auto field) {
        out.print("  %-20s %13s %13s %13s %13s\n", label, report_figure(format, field(i.sine)).c_str(),
                  report_figure(format, field(e.sine)).c_str(), report_figure(format, field(i.cosine)).c_str(),
                  report_figure(format, field(e.cosine)).c_str());
    };
    row("worst |error|", "%.2f", [](const FunctionFigures& f) { return f.worst * report_units_per_value; });
    row("  at angle", "%.0f", [](const FunctionFigures& f) { return static_cast<double>(f.worst_angle); });
    row("mean |error|", "%.3f", [](const FunctionFigures& f) { return f.mean_abs * report_units_per_value; });
    row("RMS error", "%.3f", [](const FunctionFigures& f) { return f.rms * report_units_per_value; });
    row("signal to noise dB", "%.1f", [](const FunctionFigures& f) { return f.snr_db; });
    row("exact results", "%.0f", [](const FunctionFigures& f) { return static_cast<double>(f.exact); });
    // The imported side's flag decides for both routines, whose analyses cover the same angles.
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
    out.print("  %-20s %13.2f %13.2f   units\n", "worst magnitude err", i.pair.worst_magnitude * report_units_per_value,
              e.pair.worst_magnitude * report_units_per_value);
}

void print_heading(const Report& r, Output& out)
{
    out.print("cordic-report: the %d-step fixed-point CORDIC sine and cosine on all %u angles\n", cordic_steps,
              angle_count);
    if (r.import) out.print("and the imported routine from %s beside it\n", r.import->name.c_str());
    // The bound is a long double, hence the L in the format; 2^-64 prints as 5.4e-20.
    out.print("Reference: MPFR at %d bits, rounded to long double (within %.1Le of the true values).\n",
              r.reference.precision_bits, r.reference.bound);
    out.print("Errors are the routine's value minus the reference; a unit is " REPORT_UNIT_TEXT ".\n");
}

void print_engine_figures(const Report& r, Output& out)
{
    out.print("\n%s (angles 0 to %u)\n", r.import ? "The engine over the full turn" : "Full turn",
              cordic_default_angle_max);
    print_figures(out, r.full);
    // The quarter turn itself belongs to the next quadrant, so the last angle is one less: 16383.
    out.print("\n%s (angles 0 to %u)\n", r.import ? "The engine over the first quadrant" : "First quadrant",
              cordic_default_quarter_turn - 1);
    print_figures(out, r.first_quadrant);
    out.print("  as the statistics screen shows it: Worst error = %8.5f  Average error = %8.5f\n", r.screen.worst,
              r.screen.average);
}

void print_histogram(const Report& r, Output& out)
{
    out.print("\nSigned error of the engine over the full turn, in units (counts of %u angles)\n", angle_count);
    out.print("  %6s %8s %8s\n", "units", "sine", "cosine");
    // The bins run from -histogram_reach to +histogram_reach, and adding the reach makes the index
    // start at 0; each histogram therefore needs 2 * histogram_reach + 1 entries.
    for (int bin = -histogram_reach; bin <= histogram_reach; ++bin) {
        const size_t i = static_cast<size_t>(bin + histogram_reach);
        // A bin is skipped only when both functions have no count in it, so neighbouring rows may
        // be more than one unit apart.
        if (!r.full.sine.histogram[i] && !r.full.cosine.histogram[i]) continue;
        // The two end bins are labelled as open ranges, since they stand for the errors beyond the
        // reach as well.
        const std::string label = bin == -histogram_reach  ? report_text("<=%d", bin)
                                  : bin == histogram_reach ? report_text(">=%d", bin)
                                                           : report_text("%d", bin);
        out.print("  %6s %8u %8u\n", label.c_str(), r.full.sine.histogram[i], r.full.cosine.histogram[i]);
    }
}

// Each invariant labelled with exactly what it counts.
void print_invariants(const Report& r, Output& out)
{
    // report_build replaces the engine's invariants with the imported routine's when there is an
    // import, so the heading has to follow r.import too.
    const Invariants& inv = r.invariants;
    if (r.import)
        out.print("\nInvariants of the imported routine over the angles given (angles where each holds)\n");
    else
        out.print("\nInvariants of the engine over the full turn (angles where each holds)\n");
    // The text goes through "%s" because it contains percent signs of its own, as in "(99.9 %)",
    // which would be read as conversions if it were the format.
    out.print("%s", report_invariant_lines(inv).c_str());
}

void print_library(const Report& r, Output& out)
{
    out.print("\nThe double-precision library (what the screens compare with) against the reference\n");
    out.print("  sine within %.2Le, cosine within %.2Le, the angle's rounding to double included:\n",
              r.library.sine_worst, r.library.cosine_worst);
    // The larger of the two errors, scaled to units: 1e-16 would print as 1.6e-12.
    out.print("  %.1e of a unit at most, so the screens' figures are the engine's own\n",
              static_cast<double>(std::max(r.library.sine_worst, r.library.cosine_worst)) * report_units_per_value);
}

void print_sweep(const Report& r, Output& out)
{
    out.print("\nSteps against accuracy (full turn; worst, mean and RMS in units)\n");
    out.print("  %5s %6s %9s %9s %8s %8s %8s %8s %10s", "steps", "gain", "worst sin", "worst cos", "mean sin",
              "mean cos", "rms sin", "rms cos", "snr sin dB");
    out.print(r.timed ? " %8s\n" : "\n", "ns/call");
    // report_build stores each row by its number of steps, so the order is ascending however the
    // passes were shared among workers.
    for (const SweepRow& row : r.sweep) {
        const Analysis& a = row.analysis;
        // Every row must carry the rotation it was computed with: value() throws on an empty one,
        // which would end the table here.
        const Rotation& rotation = a.rotation.value();
        out.print("  %5d %6d %9.2f %9.2f %8.2f %8.2f %8.2f %8.2f %10.1f", rotation.steps, rotation.gain,
                  a.sine.worst * report_units_per_value, a.cosine.worst * report_units_per_value,
                  a.sine.mean_abs * report_units_per_value, a.cosine.mean_abs * report_units_per_value,
                  a.sine.rms * report_units_per_value, a.cosine.rms * report_units_per_value, a.sine.snr_db);
        // An untimed row holds 0 nanoseconds, which is no measurement, so the column is dropped
        // here and in the heading alike.
        if (r.timed)
            out.print(" %8.1f\n", row.nanoseconds);
        else
            out.put("\n");
    }
    if (r.timed) out.print("  cordic_sin_cos itself: %.1f ns a call\n", r.engine_nanoseconds);
}

void print_verdict(const Verdict& v, Output& out)
{
    // When no verdict was given, not even the heading is printed.
    if (!v.given()) return;
    out.print("\nVerdict on %s: %s\n", routine_name(v.routine), v.passed() ? "pass" : "FAIL");
    for (const std::string& line : v.lines) out.print("  %s\n", line.c_str());
}

}  // namespace

// With an import, the imported routine beside the engine comes first; the
// engine's own figures follow for comparison.
void table_print(const Report& r, Output& out)
{
    print_heading(r, out);
    if (r.import) print_import(out, *r.import);
    print_engine_figures(r, out);
    print_histogram(r, out);
    print_invariants(r, out);
    print_library(r, out);
    print_sweep(r, out);
    // The port's values are passed on even when absent; print_trace then leaves out its port lines
    // and columns.
    if (r.trace) print_trace(out, *r.trace, r.trace_port);
    print_verdict(r.verdict, out);
}
