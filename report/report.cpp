#include "report/report.h"

#include <cinttypes>
#include <cmath>

#include <nlohmann/json.hpp>

#include "cordic/cordic.h"

namespace {

constexpr double units_per_value = 16384.0;

double degrees(uint32_t angle)
{
    return angle * 360.0 / angle_count;
}

// 0.000641 (10.50 units)
std::string value_and_units(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f (%.2f units)", v, v * units_per_value);
    return text;
}

std::string percent_of(uint32_t count, uint32_t total)
{
    char text[64];
    std::snprintf(text, sizeof text, "%" PRIu32 " of %" PRIu32 " (%.1f %%)", count, total, 100.0 * count / total);
    return text;
}

void print_pair(std::FILE* out, const char* label, const std::string& sine, const std::string& cosine)
{
    std::fprintf(out, "  %-22s %-26s %s\n", label, sine.c_str(), cosine.c_str());
}

void print_figures(std::FILE* out, const Analysis& a)
{
    auto angle_text = [](uint16_t angle) {
        char text[48];
        std::snprintf(text, sizeof text, "%u (%.2f deg)", angle, degrees(angle));
        return std::string(text);
    };
    auto number = [](const char* format, double v) {
        char text[48];
        std::snprintf(text, sizeof text, format, v);
        return std::string(text);
    };
    print_pair(out, "", "sine", "cosine");
    print_pair(out, "worst |error|", value_and_units(a.sine.worst), value_and_units(a.cosine.worst));
    print_pair(out, "  at angle", angle_text(a.sine.worst_angle), angle_text(a.cosine.worst_angle));
    print_pair(out, "mean |error|", value_and_units(a.sine.mean_abs), value_and_units(a.cosine.mean_abs));
    print_pair(out, "RMS error", value_and_units(a.sine.rms), value_and_units(a.cosine.rms));
    print_pair(out, "signal to noise", number("%.1f dB", a.sine.snr_db), number("%.1f dB", a.cosine.snr_db));
    print_pair(out, "exact results", percent_of(a.sine.exact, a.angles), percent_of(a.cosine.exact, a.angles));
}

nlohmann::json figures_json(const FunctionFigures& f)
{
    nlohmann::json histogram = nlohmann::json::object();
    for (int bin = -histogram_reach; bin <= histogram_reach; ++bin) {
        const uint32_t count = f.histogram[static_cast<size_t>(bin + histogram_reach)];
        if (count) histogram[std::to_string(bin)] = count;
    }
    return {{"worst", f.worst},
            {"worst_units", f.worst * units_per_value},
            {"worst_angle", f.worst_angle},
            {"worst_degrees", degrees(f.worst_angle)},
            {"mean_abs", f.mean_abs},
            {"rms", f.rms},
            {"snr_db", f.snr_db},
            {"exact", f.exact},
            {"histogram_units", histogram}};
}

nlohmann::json analysis_json(const Analysis& a)
{
    return {{"steps", a.steps},
            {"gain", a.gain},
            {"first_angle", a.first_angle},
            {"angles", a.angles},
            {"sine", figures_json(a.sine)},
            {"cosine", figures_json(a.cosine)}};
}

}  // namespace

Report build_report()
{
    Report report;
    report.reference = compute_reference();
    report.full = analyse(report.reference, cordic_steps, cordic_tables.gain);
    report.first_quadrant = analyse(report.reference, cordic_steps, cordic_tables.gain, 0, 16384);
    report.screen = first_quadrant_figures();
    report.invariants = check_invariants();
    report.library = library_against(report.reference);
    report.engine_nanoseconds = nanoseconds_per_call(0);
    for (int steps = 1; steps <= cordic_steps; ++steps)
        report.sweep.push_back({analyse(report.reference, steps, cordic_gain(steps)), nanoseconds_per_call(steps)});
    return report;
}

void print_table(const Report& r, std::FILE* out)
{
    std::fprintf(out, "cordic-report: the %d-step fixed-point CORDIC sine and cosine on all %u angles\n", cordic_steps,
                 angle_count);
    std::fprintf(out, "Reference: MPFR at %d bits, rounded to long double (within %.1Le of the true values).\n",
                 r.reference.precision_bits, r.reference.bound);
    std::fprintf(out, "Errors are CORDIC minus reference; a unit is 1/16384.\n\n");

    std::fprintf(out, "Full turn (angles 0 to 65535)\n");
    print_figures(out, r.full);
    std::fprintf(out, "\nFirst quadrant (angles 0 to 16383)\n");
    print_figures(out, r.first_quadrant);
    std::fprintf(out, "  as the statistics screen shows it: Worst error = %8.5f  Average error = %8.5f\n",
                 r.screen.worst, r.screen.average);

    std::fprintf(out, "\nSigned error over the full turn, in units (counts of angles)\n");
    std::fprintf(out, "  %6s %8s %8s\n", "units", "sine", "cosine");
    for (int bin = -histogram_reach; bin <= histogram_reach; ++bin) {
        const size_t i = static_cast<size_t>(bin + histogram_reach);
        if (!r.full.sine.histogram[i] && !r.full.cosine.histogram[i]) continue;
        char label[16];
        std::snprintf(label, sizeof label,
                      bin == -histogram_reach  ? "<=%d"
                      : bin == histogram_reach ? ">=%d"
                                               : "%d",
                      bin);
        std::fprintf(out, "  %6s %8u %8u\n", label, r.full.sine.histogram[i], r.full.cosine.histogram[i]);
    }

    const Invariants& inv = r.invariants;
    std::fprintf(out, "\nInvariants over the full turn\n");
    std::fprintf(out, "  sin^2 + cos^2 - 1            min %+.6f  max %+.6f  mean %+.6f\n", inv.magnitude_min,
                 inv.magnitude_max, inv.magnitude_mean);
    std::fprintf(out, "  sin(-a) = -sin(a)            %s\n", percent_of(inv.odd_sine, angle_count).c_str());
    std::fprintf(out, "  cos(-a) = cos(a)             %s\n", percent_of(inv.even_cosine, angle_count).c_str());
    std::fprintf(out, "  a + 180: both change sign    %s\n", percent_of(inv.half_turn, angle_count).c_str());
    std::fprintf(out, "  180 - a: cosine changes sign %s\n", percent_of(inv.mirror, angle_count).c_str());
    std::fprintf(out, "  sin(90 - a) = cos(a)         %s, at most %d units apart\n",
                 percent_of(inv.complement, angle_count).c_str(), inv.complement_worst);

    std::fprintf(out, "\nThe double-precision library (what the screens compare with) against the reference\n");
    std::fprintf(out, "  sine within %.2Le, cosine within %.2Le, the angle's rounding to double included:\n",
                 r.library.sine_worst, r.library.cosine_worst);
    std::fprintf(out, "  %.1e of a unit at most, so the screens' figures are the engine's own\n",
                 static_cast<double>(std::max(r.library.sine_worst, r.library.cosine_worst)) * units_per_value);

    std::fprintf(out, "\nSteps against accuracy (full turn; worst, mean and RMS in units)\n");
    std::fprintf(out, "  %5s %6s %9s %9s %8s %8s %8s %8s %10s %8s\n", "steps", "gain", "worst sin", "worst cos",
                 "mean sin", "mean cos", "rms sin", "rms cos", "snr sin dB", "ns/call");
    for (const SweepRow& row : r.sweep) {
        const Analysis& a = row.analysis;
        std::fprintf(out, "  %5d %6d %9.2f %9.2f %8.2f %8.2f %8.2f %8.2f %10.1f %8.1f\n", a.steps, a.gain,
                     a.sine.worst * units_per_value, a.cosine.worst * units_per_value,
                     a.sine.mean_abs * units_per_value, a.cosine.mean_abs * units_per_value,
                     a.sine.rms * units_per_value, a.cosine.rms * units_per_value, a.sine.snr_db, row.nanoseconds);
    }
    std::fprintf(out, "  cordic_sin_cos itself: %.1f ns a call\n", r.engine_nanoseconds);
}

std::string report_json(const Report& r)
{
    nlohmann::json sweep = nlohmann::json::array();
    for (const SweepRow& row : r.sweep) {
        nlohmann::json entry = analysis_json(row.analysis);
        entry["nanoseconds_per_call"] = row.nanoseconds;
        sweep.push_back(entry);
    }
    const Invariants& inv = r.invariants;
    const nlohmann::json summary = {
        {"steps", cordic_steps},
        {"angles", angle_count},
        {"reference",
         {{"method", "MPFR"},
          {"precision_bits", r.reference.precision_bits},
          {"bound", static_cast<double>(r.reference.bound)}}},
        {"full_turn", analysis_json(r.full)},
        {"first_quadrant", analysis_json(r.first_quadrant)},
        {"statistics_screen", {{"worst", r.screen.worst}, {"average", r.screen.average}}},
        {"invariants",
         {{"magnitude_min", inv.magnitude_min},
          {"magnitude_max", inv.magnitude_max},
          {"magnitude_mean", inv.magnitude_mean},
          {"odd_sine", inv.odd_sine},
          {"even_cosine", inv.even_cosine},
          {"half_turn", inv.half_turn},
          {"mirror", inv.mirror},
          {"complement", inv.complement},
          {"complement_worst_units", inv.complement_worst}}},
        {"library",
         {{"sine_worst", static_cast<double>(r.library.sine_worst)},
          {"cosine_worst", static_cast<double>(r.library.cosine_worst)}}},
        {"nanoseconds_per_call", r.engine_nanoseconds},
        {"sweep", sweep},
    };
    return summary.dump(2) + "\n";
}

bool write_csv(const Report& r, std::FILE* out)
{
    bool ok =
        std::fprintf(out, "angle,degrees,sine,cosine,reference_sine,reference_cosine,error_sine,error_cosine\n") > 0;
    for (uint32_t a = 0; a < angle_count && ok; ++a) {
        int16_t s;
        int16_t c;
        cordic_sin_cos(static_cast<uint16_t>(a), s, c);
        const long double rs = r.reference.sine[a];
        const long double rc = r.reference.cosine[a];
        ok = std::fprintf(out, "%u,%.6f,%d,%d,%.21Lg,%.21Lg,%.6Le,%.6Le\n", a, degrees(a), s, c, rs, rc,
                          s / 16384.0L - rs, c / 16384.0L - rc) > 0;
    }
    return ok && std::fflush(out) == 0;
}
