// The reporter that keeps the rounds' counters, and the summary of ratios
// printed after Google Benchmark's output (summary.h).
#include "benchmarks/summary.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "benchmarks/harness.h"
#include "benchmarks/vector_libm.h"
#include "form_table.h"

double Spread::median() const
{
    return values.empty() ? aggregate("median") : median_of(values);
}

double Spread::low() const
{
    return values.empty() ? aggregate("min") : lowest(values);
}

double Spread::high() const
{
    return values.empty() ? aggregate("max") : highest(values);
}

double Spread::aggregate(const std::string& name) const
{
    const auto found = aggregates.find(name);
    return found == aggregates.end() ? std::nan("") : found->second;
}

bool CollectingReporter::ReportContext(const Context& context)
{
    return shown_->ReportContext(context);
}

void CollectingReporter::ReportRuns(const std::vector<Run>& runs)
{
    shown_->ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        for (const auto& [counter, value] : run.counters) {
            Spread& spread = spreads_[run.run_name.function_name + ":" + counter];
            if (run.run_type == Run::RT_Iteration) {
                spread.values.push_back(value.value);
                spread.rounds = spread.values.size();
            } else {
                spread.aggregates[run.aggregate_name] = value.value;
                spread.rounds = static_cast<size_t>(run.repetitions);
            }
        }
    }
}

void CollectingReporter::Finalize()
{
    shown_->Finalize();
}

const Spread* CollectingReporter::find(const std::string& benchmark, const std::string& counter) const
{
    const auto found = spreads_.find(benchmark + ":" + counter);
    return found == spreads_.end() || found->second.empty() ? nullptr : &found->second;
}

namespace {

__attribute__((format(printf, 2, 3))) void append(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

// One ratio's lines: the ratio over the rounds with A's and B's times, its
// target, A's own target, and the spread over the layouts.
void append_ratio(std::string& text, const CollectingReporter& r, const RatioPair& pair, double cycle_ghz)
{
    const std::string name = std::string("ratio/") + pair.name;
    const Spread* ratio = r.find(name, "ratio");
    const Spread* a_ns = r.find(name, "a_ns");
    const Spread* b_ns = r.find(name, "b_ns");
    if (!ratio || !a_ns || !b_ns) return;
    auto cycles = [&](double ns) {
        char cell[32];
        if (cycle_ghz > 0)
            std::snprintf(cell, sizeof cell, "%6.1f", ns * cycle_ghz);
        else
            std::snprintf(cell, sizeof cell, "%6s", "-");
        return std::string(cell);
    };
    const double median = ratio->median();
    std::string target;
    if (pair.ratio_target > 0)
        append(target, "<= %.2f (%s): %s", pair.ratio_target, pair.ratio_origin,
               median <= pair.ratio_target ? "met" : "NOT met");
    append(text, "  %-52s %6.3f [%6.3f, %6.3f] %8.2f %s %8.2f %s  %s\n", pair.what, median, ratio->low(), ratio->high(),
           a_ns->median(), cycles(a_ns->median()).c_str(), b_ns->median(), cycles(b_ns->median()).c_str(),
           target.c_str());
    if (pair.a_ns_target > 0) {
        const double ns = a_ns->median();
        append(text, "  %-52s %6.3f [%6.3f, %6.3f] ns per item (%s cycles)  <= %.2f (%s): %s\n", "  A alone", ns,
               a_ns->low(), a_ns->high(), cycles(ns).c_str(), pair.a_ns_target, pair.a_ns_origin,
               ns <= pair.a_ns_target ? "met" : "NOT met");
    }
    const Spread* layout_low = r.find(name, "layout_low");
    const Spread* layout_high = r.find(name, "layout_high");
    const Spread* b_low = r.find(name, "b_ns_low");
    const Spread* b_high = r.find(name, "b_ns_high");
    if (layout_low && layout_high && b_low && b_high)
        append(text, "  %-52s        [%6.3f, %6.3f]          B from %.2f to %.2f ns\n", "  over the layouts",
               layout_low->median(), layout_high->median(), b_low->median(), b_high->median());
}

}  // namespace

std::string summary(const CollectingReporter& r, double run_seconds)
{
    std::string text;
    if (r.empty()) return text;  // nothing ran (--benchmark_list_tests)
    append(text, "\ncordic-benchmarks %s: engine form %s, batch form %s, libmvec %s; the run took %.0f s\n",
           CORDIC_VERSION, cordic_sin_cos_form(), cordic_sin_cos_many_form(), vector_libm_form(), run_seconds);

    // The clock's per_item is the time of one cycle in seconds.
    const Spread* clock = r.find("run/clock", "per_item");
    const double cycle_ghz = clock ? 1e-9 / clock->median() : 0;

    const Spread* rounds = nullptr;
    for (const RatioPair* pair : ratio_pairs())
        if ((rounds = r.find(std::string("ratio/") + pair->name, "ratio"))) break;
    if (rounds) {
        append(text,
               "Ratios of time per item, A / B, taken per round (a round is one repetition of a ratio/ benchmark, A "
               "and B in alternating blocks):\n"
               "median [lowest, highest] over the rounds; A and B in ns (median) and in cycles%s\n",
               cycle_ghz > 0 ? "" : " (no clock measured: run/clock was filtered out)");
        append(text,
               "where a round is taken over %zu memory layouts, its ratio and times are the median over them, and\n"
               "\"over the layouts\" gives the lowest and highest layout's ratio and B's time (medians over the "
               "rounds)\n",
               layouts().size());
        if (cycle_ghz > 0) append(text, "at the clock measured by run/clock, %.2f GHz\n", cycle_ghz);
        append(text, "  %-52s %6s %17s %8s %6s %8s %6s  %s\n", "", "ratio", "[low, high]", "A ns", "cyc", "B ns", "cyc",
               "target");
        // The ratios with a target first, then the others.
        for (const bool targeted : {true, false})
            for (const RatioPair* pair : ratio_pairs())
                if ((pair->ratio_target > 0 || pair->a_ns_target > 0) == targeted)
                    append_ratio(text, r, *pair, cycle_ghz);
        append(text, "  (%zu rounds each)\n", rounds->rounds);
    }

    const Spread* walk_integer_ns = r.find("latency/walk_integer", "per_item");
    const Spread* walk_double_ns = r.find("latency/walk_double", "per_item");
    if (walk_integer_ns && walk_double_ns) {
        const double ns = (walk_double_ns->median() - walk_integer_ns->median()) * 1e9;
        char cyc[32] = "-";
        if (cycle_ghz > 0) std::snprintf(cyc, sizeof cyc, "%.1f", ns * cycle_ghz);
        append(text,
               "The library's latency chain converts its results to integer: that conversion costs %.2f ns "
               "(%s cycles) of each of its links (latency/walk_double - latency/walk_integer).\n",
               ns, cyc);
    }
    return text;
}
