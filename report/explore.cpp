// --explore: the members of a range measured one after another (each on
// every core), and the table, CSV and JSON of them.
#include "report/explore.h"

#include <charconv>
#include <cinttypes>
#include <cmath>

#include <nlohmann/json.hpp>

#include <cairo.h>

#include "report/json.h"
#include "report/plot.h"
#include "report/report.h"
#include "support/output.h"

namespace {

// "A" or "A-B" at `at`, advancing it.
bool read_range(const char*& at, const char* end, int& first, int& last)
{
    // A result left at the start means no digits were read; the error code also catches a number
    // too large for int. Blanks and a leading plus are refused, as from_chars skips neither.
    const auto [stop, error] = std::from_chars(at, end, first);
    if (error != std::errc() || stop == at) return false;
    at = stop;
    // A lone number is a range of one: "16" gives first and last both 16. A dash must then be
    // followed by a second number, so "8-" fails. The order of the two ends is left to the caller
    // to check.
    last = first;
    if (at != end && *at == '-') {
        ++at;
        const auto [stop2, error2] = std::from_chars(at, end, last);
        if (error2 != std::errc() || stop2 == at) return false;
        at = stop2;
    }
    return true;
}

double smaller(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b) ? std::min(a, b) : std::isfinite(a) ? b : a;
}

// The ENOB the previous step count of the same W and P gave, for the gain
// column; none for the first.
std::optional<double> previous_enob(const Exploration& e, size_t row)
{
    // The row before counts only if it has the same W and P and exactly one step fewer. In
    // "16/16/10-16" the row for N = 10 has no gain and N = 11 is compared with N = 10; the first
    // row of a new W has none either, since the row above it belongs to another width.
    if (row == 0) return std::nullopt;
    const CordicFormat& f = e.rows[row].format;
    const CordicFormat& p = e.rows[row - 1].format;
    if (p.value_bits != f.value_bits || p.angle_bits != f.angle_bits || p.steps + 1 != f.steps) return std::nullopt;
    return e.rows[row - 1].enob;
}

// The table's FPGA columns: each module on the file's first device (the CSV
// and JSON give every pair).
std::vector<std::pair<std::string, std::string>> table_columns(const Exploration& e)
{
    std::vector<std::pair<std::string, std::string>> shown;
    if (!e.costs) return shown;
    // The first device is looked up inside the loop, so an empty column list never reaches
    // front().
    for (const auto& column : e.costs->columns)
        if (column.second == e.costs->columns.front().second) shown.push_back(column);
    return shown;
}

// False when no need was given, so callers may ask without checking first. An ENOB that is not a
// number also fails, because the comparison is then false.
bool meets(const Exploration& e, const ExploreRow& row)
{
    return e.need_enob && row.enob >= *e.need_enob;
}

}  // namespace

// Fills a local range and copies it out only after every check has passed, so on an error the
// caller's `range` is untouched. The return value is the message, and nullopt means success.
std::optional<std::string> explore_parse(std::string_view text, ExploreRange& range)
{
    const std::string wrong = "--explore needs W[/P[/N]] with W and P 8 to " + std::to_string(member_max_angle_bits) +
                              " and N 1 to " + std::to_string(CORDIC_FORMAT_MAX_STEPS) +
                              ", W and N a number or a range A-B (8-24, 12-24/16, 16/16/10-16), not '" +
                              std::string(text) + "'";
    const char* at = text.data();
    const char* end = text.data() + text.size();
    ExploreRange r;
    if (!read_range(at, end, r.first_value_bits, r.last_value_bits)) return wrong;
    // The parts after W are optional, but a slash commits to one: "16/" fails because no number
    // follows it. Without P, angle_bits stays empty and explore() takes P from W.
    if (at != end) {
        if (*at++ != '/') return wrong;
        int p = 0;
        const auto [stop, error] = std::from_chars(at, end, p);
        if (error != std::errc() || stop == at) return wrong;
        at = stop;
        r.angle_bits = p;
        if (at != end) {
            if (*at++ != '/') return wrong;
            int last = 0;
            // Whenever N is written, last_steps gets set, even for a single number: "16/16/12"
            // gives 12 to 12. It stays empty only when N is left out, and then explore() runs up
            // to W.
            if (!read_range(at, end, r.first_steps, last)) return wrong;
            r.last_steps = last;
        }
    }
    // Anything left over is refused, so "16/16/12x" is an error and not read as 12.
    if (at != end) return wrong;
    auto bits_ok = [](int b) { return b >= CORDIC_FORMAT_MIN_BITS && b <= member_max_angle_bits; };
    if (!bits_ok(r.first_value_bits) || !bits_ok(r.last_value_bits) || r.first_value_bits > r.last_value_bits)
        return wrong;
    if (r.angle_bits && !bits_ok(*r.angle_bits)) return wrong;
    // The upper limit is tested on last_steps alone; first_steps is covered by it, since it may
    // not exceed last_steps and both are set together.
    if (r.first_steps < CORDIC_FORMAT_MIN_STEPS ||
        (r.last_steps && (*r.last_steps > CORDIC_FORMAT_MAX_STEPS || *r.last_steps < r.first_steps)))
        return wrong;
    range = r;
    return std::nullopt;
}

// Walks W outermost and N innermost, so the rows of one W and P lie together with N rising by one.
// previous_enob and draw_exploration compare neighbouring rows and depend on this order. "8-9"
// gives N = 1 to 8 for W = 8, then 1 to 9 for W = 9: 17 rows.
Exploration explore(const ExploreRange& range, bool timing, std::optional<double> need_enob)
{
    Exploration e;
    e.timed = timing;
    e.need_enob = need_enob;
    MemberReference reference;
    for (int w = range.first_value_bits; w <= range.last_value_bits; ++w) {
        const int p = range.angle_bits.value_or(w);
        // The reference depends on the angle bits alone, so a fixed P builds it once for the whole
        // range, while a P that follows W needs a new one for each width.
        if (reference.angle_bits != p) {
            member_prepare_spectrum(p);
            reference = member_reference(p);
        }
        // Without a given end N stops at W, but never goes past the largest step count the format
        // allows.
        const int last = std::min(range.last_steps.value_or(w), CORDIC_FORMAT_MAX_STEPS);
        // Index of the first row of this W that meets the need. As N rises, the first one found is
        // also the one with the fewest steps. An index is kept because a pointer or reference
        // would dangle when `rows` grows.
        std::optional<size_t> fewest;
        for (int n = range.first_steps; n <= last; ++n) {
            ExploreRow row;
            cordic_format_derive(w, p, n, &row.format);
            row.analysis = member_analyse(reference, member_results(row.format));
            const MemberAnalysis& a = row.analysis;
            row.worst_units = std::max(a.sine.worst_units, a.cosine.worst_units);
            row.rms_units = std::max(a.sine.rms_units, a.cosine.rms_units);
            row.sfdr_dbc = smaller(a.sine.spectrum.sfdr_dbc, a.cosine.spectrum.sfdr_dbc);
            row.enob = smaller(a.sine.spectrum.enob, a.cosine.spectrum.enob);
            if (timing) row.nanoseconds = member_nanoseconds_per_call(row.format);
            e.rows.push_back(row);
            if (!fewest && meets(e, e.rows.back())) fewest = e.rows.size() - 1;
        }
        if (fewest) {
            e.fewest_steps.push_back(*fewest);
            // Widths are visited in rising order, so the first width with a match has the fewest
            // value bits, and its entry already has the fewest steps. Later widths must not
            // replace it.
            if (!e.smallest) e.smallest = *fewest;
        }
    }
    return e;
}

void explore_print(const Exploration& e, Output& out)
{
    // Empty when there are no costs, so the uses of `e.costs` below that depend on this list are
    // reached only when it is set.
    const std::vector<std::pair<std::string, std::string>> fpga = table_columns(e);
    out.print("cordic-report --explore: %zu members, each on every angle of its turn against the reference\n",
              e.rows.size());
    out.print("Worst and RMS in units of each member's 1/one (the larger of sine and cosine); SFDR and ENOB the\n");
    out.print("smaller; ENOB gain: what the last step added.%s\n",
              e.timed ? "  Time: cordic_format_sin_cos, ns a call." : "");
    if (!fpga.empty()) {
        out.print("FPGA: logic cells and clock (MHz, the median over the seeds) of each module on the %s, as\n",
                  fpga.front().second.c_str());
        out.print("measured in %s; blank: not measured.\n", e.costs->path.c_str());
    }
    out.print("  %-9s %3s %3s %3s %12s %10s %9s %9s %9s", "format", "W", "P", "N", "worst units", "RMS units",
              "SFDR dBc", "ENOB", "ENOB gain");
    // The header's optional columns are chosen by the same conditions and in the same order as the
    // cells of each row below; change both together. With an empty format the extra argument is
    // simply ignored.
    out.print(e.timed ? " %8s" : "", "ns/call");
    for (const auto& [module, device] : fpga) out.print(" %9s %6s", module.c_str(), "MHz");
    out.print(e.need_enob ? " %s\n" : "\n", "meets");
    for (size_t i = 0; i < e.rows.size(); ++i) {
        const ExploreRow& r = e.rows[i];
        const std::optional<double> before = previous_enob(e, i);
        // Stays an empty string when there is no previous step count, which prints as a blank cell
        // of the same width and keeps the columns aligned.
        char gain[32] = "";
        if (before) std::snprintf(gain, sizeof gain, "%+.2f", r.enob - *before);
        out.print("  %-9s %3d %3d %3d %12.2f %10.3f %9.1f %9.2f %9s", member_name(r.format).c_str(),
                  r.format.value_bits, r.format.angle_bits, r.format.steps, r.worst_units, r.rms_units, r.sfdr_dbc,
                  r.enob, gain);
        if (e.timed) out.print(" %8.1f", r.nanoseconds);
        for (const auto& [module, device] : fpga) {
            if (const FpgaCost* cost = fpga_cost_of(*e.costs, r.format, module, device))
                out.print(" %9ld %6.1f", cost->logic_cells, cost->mhz);
            else
                out.print(" %9s %6s", "", "");
        }
        out.print(e.need_enob ? " %s\n" : "\n", meets(e, r) ? "yes" : "no");
    }
    if (!e.need_enob) return;
    out.print("\nNeeding ENOB of %.2f bits or more (sine and cosine):\n", *e.need_enob);
    if (!e.smallest) {
        out.print("  no member of the range meets it\n");
        return;
    }
    out.print("  the fewest steps for each value width:");
    // These are indices into `rows`, one for each width that has a match; a width where no step
    // count meets the need is left out without a note.
    for (const size_t i : e.fewest_steps) out.print(" %s", member_name(e.rows[i].format).c_str());
    const ExploreRow& s = e.rows[*e.smallest];
    out.print("\n  the smallest member: %s (%d value bits, %d steps), ENOB %.2f bits\n", member_name(s.format).c_str(),
              s.format.value_bits, s.format.steps, s.enob);
}

std::string explore_json(const Exploration& e)
{
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (size_t i = 0; i < e.rows.size(); ++i) {
        const ExploreRow& r = e.rows[i];
        nlohmann::ordered_json m = {{"format", member_name(r.format)},
                                    {"value_bits", r.format.value_bits},
                                    {"angle_bits", r.format.angle_bits},
                                    {"steps", r.format.steps},
                                    {"worst_error_units", r.worst_units},
                                    {"rms_error_units", r.rms_units},
                                    {"sfdr_dbc", r.sfdr_dbc},
                                    {"enob_bits", r.enob}};
        const std::optional<double> before = previous_enob(e, i);
        // Null, not zero, where there is no previous step count, so that a reader can tell "no
        // gain known" from "the step added nothing".
        m["enob_gain_bits"] = before ? nlohmann::ordered_json(r.enob - *before) : nlohmann::ordered_json(nullptr);
        if (e.timed) m["nanoseconds_per_call"] = r.nanoseconds;
        if (e.need_enob) m["meets_need"] = meets(e, r);
        if (e.costs) {
            nlohmann::ordered_json fpga = nlohmann::ordered_json::array();
            // All module and device pairs are tried here, unlike in the table. A pair with no
            // measurement is skipped, and a member with none gets no "fpga" key at all.
            for (const auto& [module, device] : e.costs->columns) {
                const FpgaCost* cost = fpga_cost_of(*e.costs, r.format, module, device);
                if (!cost) continue;
                nlohmann::ordered_json c = {{"module", module},
                                            {"device", device},
                                            {"logic_cells", cost->logic_cells},
                                            {"mhz_median", cost->mhz}};
                // A seed count of zero is left out and not written as 0.
                if (cost->seeds) c["seeds"] = cost->seeds;
                fpga.push_back(c);
            }
            if (!fpga.empty()) m["fpga"] = fpga;
        }
        members.push_back(m);
    }
    nlohmann::ordered_json json = {{"format_version", json_format_version},
                                   {"tool", {{"name", "cordic-report"}, {"version", CORDIC_VERSION}}},
                                   {"members", members}};
    if (e.costs) json["fpga_costs_file"] = e.costs->path;
    if (e.need_enob) {
        nlohmann::ordered_json fewest = nlohmann::ordered_json::array();
        for (const size_t i : e.fewest_steps) fewest.push_back(member_name(e.rows[i].format));
        // With a need that no member meets, the list is empty and "smallest" is null; the "need"
        // object itself is still written.
        json["need"] = {{"enob_bits", *e.need_enob},
                        {"fewest_steps_for_each_value_width", fewest},
                        {"smallest", e.smallest ? nlohmann::ordered_json(member_name(e.rows[*e.smallest].format))
                                                : nlohmann::ordered_json(nullptr)}};
    }
    return json.dump(2) + "\n";
}

void explore_csv(const Exploration& e, Output& out)
{
    out.print("format,value_bits,angle_bits,steps,worst_error_units,rms_error_units,sfdr_dbc,enob_bits,enob_gain_bits");
    out.print(e.timed ? ",nanoseconds_per_call" : "");
    const std::vector<std::pair<std::string, std::string>> none;
    // Without costs the empty list takes their place, so the header loop and the row loop both add
    // nothing, and `e.costs` is not dereferenced in the rows.
    const auto& fpga = e.costs ? e.costs->columns : none;
    for (const auto& [module, device] : fpga)
        out.print(",%s_%s_logic_cells,%s_%s_mhz", module.c_str(), device.c_str(), module.c_str(), device.c_str());
    out.print(e.need_enob ? ",meets_need\n" : "\n");
    // Stops at the first row after the output has failed, so the rest are not formatted for
    // nothing.
    for (size_t i = 0; i < e.rows.size() && out.ok(); ++i) {
        const ExploreRow& r = e.rows[i];
        const std::optional<double> before = previous_enob(e, i);
        // The trailing comma already opens the gain field. If there is no gain, nothing is printed
        // there and the field stays empty, so the later columns keep their places.
        out.print("%s,%d,%d,%d,%.6f,%.6f,%.3f,%.4f,", member_name(r.format).c_str(), r.format.value_bits,
                  r.format.angle_bits, r.format.steps, r.worst_units, r.rms_units, r.sfdr_dbc, r.enob);
        if (before) out.print("%.4f", r.enob - *before);
        if (e.timed) out.print(",%.2f", r.nanoseconds);
        for (const auto& [module, device] : fpga) {
            if (const FpgaCost* cost = fpga_cost_of(*e.costs, r.format, module, device))
                out.print(",%ld,%.1f", cost->logic_cells, cost->mhz);
            else
                out.print(",,");
        }
        out.print(e.need_enob ? ",%d\n" : "\n", meets(e, r) ? 1 : 0);
    }
}

namespace {

// Margins around the plot area. The right one is the widest because each line's W/P label is
// written beyond its last point.
constexpr double plot_left = 80, plot_right = 110, plot_top = 48, plot_bottom = 56;

// One line a value width: ENOB against the steps, each labelled at its end.
void draw_exploration(cairo_t* cr, const Exploration& e)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    int most_steps = 1;
    double best = 1;
    for (const ExploreRow& r : e.rows) {
        most_steps = std::max(most_steps, r.format.steps);
        if (std::isfinite(r.enob)) best = std::max(best, r.enob);
    }
    // Leaves at least one bit of room above the best curve: a best ENOB of 14.3 gives ceil(15.3) =
    // 16. Values that are not finite were passed over above, and with none left the axis ends at
    // 2.
    const double top_bits = std::ceil(best + 1);
    const double width = plot_width - plot_left - plot_right, height = plot_height - plot_top - plot_bottom;
    // N = 1 falls on the left edge and the largest N on the right. The max() avoids dividing by
    // zero when the only step count is 1.
    auto x_of = [&](double steps) { return plot_left + (steps - 1) / std::max(1, most_steps - 1) * width; };
    // Cairo's y grows downwards, hence the 1 minus: with 16 bits at the top, 0 bits lies on the
    // bottom edge, 8 halfway and 16 on the top edge. Values outside the axis are held at its
    // edges, the need line included.
    auto y_of = [&](double bits) { return plot_top + height * (1 - std::clamp(bits, 0.0, top_bits) / top_bits); };
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_set_line_width(cr, 1);
    char label[64];
    for (int bits = 0; bits <= static_cast<int>(top_bits); bits += 2) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, plot_left, y_of(bits));
        cairo_line_to(cr, plot_left + width, y_of(bits));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        std::snprintf(label, sizeof label, "%d", bits);
        cairo_move_to(cr, plot_left - 28, y_of(bits) + 4);
        cairo_show_text(cr, label);
    }
    // Beyond 16 steps only every second number is written, to keep the labels apart: for 24 steps
    // 1, 3, 5 and so on to 23.
    for (int n = 1; n <= most_steps; n += most_steps > 16 ? 2 : 1) {
        std::snprintf(label, sizeof label, "%d", n);
        cairo_move_to(cr, x_of(n) - 4, plot_top + height + 18);
        cairo_show_text(cr, label);
    }
    cairo_move_to(cr, plot_left, 28);
    cairo_show_text(cr, "ENOB (bits, the smaller of sine and cosine) against the steps N, one line for each W/P");
    cairo_move_to(cr, plot_left + width / 2 - 20, plot_height - 14);
    cairo_show_text(cr, "steps N");
    cairo_set_line_width(cr, 2);
    for (size_t i = 0; i < e.rows.size(); ++i) {
        const ExploreRow& r = e.rows[i];
        // A line begins and ends where W or P differs from the neighbouring row, which works only
        // because rows of one W and P are adjacent.
        const bool first = i == 0 || e.rows[i - 1].format.value_bits != r.format.value_bits ||
                           e.rows[i - 1].format.angle_bits != r.format.angle_bits;
        const bool last = i + 1 == e.rows.size() || e.rows[i + 1].format.value_bits != r.format.value_bits ||
                          e.rows[i + 1].format.angle_bits != r.format.angle_bits;
        // The colour follows W: 8 bits gives shade 0.15, a strong blue (0.06, 0.295, 0.81), and 24
        // bits gives 0.75, a greyer green (0.3, 0.475, 0.45).
        const double shade = 0.15 + 0.6 * (r.format.value_bits - 8) / 16.0;
        cairo_set_source_rgb(cr, shade * 0.4, 0.25 + shade * 0.3, 0.9 - shade * 0.6);
        const double y = y_of(std::isfinite(r.enob) ? r.enob : 0);
        if (first)
            cairo_move_to(cr, x_of(r.format.steps), y);
        else
            cairo_line_to(cr, x_of(r.format.steps), y);
        // The stroke must come before the label: it draws the line and clears the path, and
        // showing text moves the current point. The next line then starts afresh with its own
        // move_to.
        if (last) {
            cairo_stroke(cr);
            std::snprintf(label, sizeof label, "%d/%d", r.format.value_bits, r.format.angle_bits);
            cairo_move_to(cr, x_of(r.format.steps) + 6, y + 4);
            cairo_show_text(cr, label);
        }
    }
    if (e.need_enob) {
        cairo_set_source_rgb(cr, 0.8, 0, 0);
        cairo_set_line_width(cr, 1);
        const double dashes[] = {6, 4};
        // Dashes of 6 units with gaps of 4. The setting stays on the context, so the need is drawn
        // last and the curves remain solid.
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_move_to(cr, plot_left, y_of(*e.need_enob));
        cairo_line_to(cr, plot_left + width, y_of(*e.need_enob));
        cairo_stroke(cr);
    }
}

}  // namespace

bool explore_plot(const Exploration& e, const std::string& path, Output& out, std::string& problem)
{
    return plot_write_drawing(path, out, problem, [&](cairo_t* cr) { draw_exploration(cr, e); });
}
