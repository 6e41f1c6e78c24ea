// The report's computation (report_build: the engine, the reference, the
// sweep, the import and its diagnosis); the verdict is verdict.cpp's, the
// forms it is written in are the writers of outputs.h.
#include "report/report.h"

#include <algorithm>

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>

#include "cordic/cordic.h"
#include "support/parallel.h"

std::string report_text(const char* format, ...)
{
    char buffer[128];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    std::string out = buffer;
    // A longer line (a diagnosis' evidence) is written again at its length.
    if (length >= static_cast<int>(sizeof buffer)) {
        out.assign(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return out;
}

double report_degrees(uint32_t angle)
{
    return angle * 360.0 / angle_count;
}

std::string report_figure(const char* format, double value)
{
    return std::isfinite(value) ? report_text(format, value) : std::string("none");
}

std::string report_percent_of(uint64_t count, uint64_t total)
{
    const uint64_t tenths = total ? count * 1000 / total : 0;
    return report_text("%" PRIu64 " of %" PRIu64 " (%" PRIu64 ".%" PRIu64 " %%)", count, total, tenths / 10,
                       tenths % 10);
}

std::string report_distinct_from(double worst, double bound)
{
    int digits = 4;
    while (digits < 17 && worst != bound && report_text("%.*f", digits, worst) == report_text("%.*f", digits, bound))
        ++digits;
    return report_text("%.*f", digits, worst);
}

std::string report_markup_text(const std::string& in, bool apostrophe)
{
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (apostrophe && c == '\'')
            out += "&apos;";
        else if (c < 0x20 && c != '\n' && c != '\t')
            out += "\xef\xbf\xbd";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else {
            // A whole UTF-8 sequence, or U+FFFD for a byte that starts none.
            const size_t length = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
            bool whole = length && i + length <= in.size();
            for (size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(in[i + k]) & 0xc0) == 0x80;
            if (!whole) {
                out += "\xef\xbf\xbd";
                continue;
            }
            out.append(in, i, length);
            i += length - 1;
        }
    }
    return out;
}

const char* report_turn_name(const TraceStep& step)
{
    return step.counter_clockwise ? "ccw" : "cw";
}

PortDifference report_port_difference(const Report& report)
{
    PortDifference d;
    d.sine.assign(angle_count, NAN);
    d.cosine.assign(angle_count, NAN);
    if (!report.import) return d;
    const Results& port = *report.import->results;
    for (uint32_t a = 0; a < angle_count; ++a) {
        if (!port.given[a]) continue;
        d.sine[a] = port.sine[a] - report.engine.sine[a];
        d.cosine[a] = port.cosine[a] - report.engine.cosine[a];
        if (d.sine[a] != 0 || d.cosine[a] != 0) d.differing.push_back(static_cast<uint16_t>(a));
    }
    return d;
}

namespace {

// One row of the step sweep, from a pass of its own over all angles; the
// row of the engine's own count of steps is the engine's figures, which the
// rotation with that count and gain gives bit for bit.
SweepRow sweep_row(const Report& report, int steps, bool timed, bool whole, Results& results)
{
    const int16_t gain = cordic_gain(steps);
    const double nanoseconds = timed ? analysis_steps_nanoseconds(steps, gain) : 0;
    if (steps == cordic_steps && gain == cordic_tables.gain) return {report.full, nanoseconds, true};
    return {analysis_sweep_row(report.reference, report.full, steps, gain, whole, results), nanoseconds, whole};
}

}  // namespace

Report report_build(const ReportRequest& request, const ReportInputs& inputs)
{
    analysis_plan_spectra(angle_count);
    Report report;
    report.reference = reference_compute();
    report.engine = analysis_engine_results();
    report.full = analysis_of(report.reference, report.engine);
    report.first_quadrant = analysis_of(report.reference, report.engine, 0, cordic_default_quarter_turn);
    report.screen = first_quadrant_figures();
    report.invariants = analysis_invariants(report.engine);
    report.timed = request.timing;
    if (request.timing) report.engine_nanoseconds = analysis_engine_nanoseconds();
    // The library's comparison and the sweep's rows are independent passes:
    // untimed they run on the cores (the comparison, the longest, first),
    // timed one at a time so that no row's timing shares the processor.
    // The passes a worker runs use one set of results' buffers.
    report.sweep.resize(cordic_steps);
    constexpr unsigned passes = cordic_steps + 1;
    const unsigned workers = request.timing ? 1 : std::min(parallel_cores(), passes);
    std::vector<Results> buffers(workers);
    for_each_block(
        workers,
        [&](uint64_t worker) {
            for (uint64_t pass = worker; pass < passes; pass += workers) {
                if (pass == 0) {
                    report.library = analysis_library(report.reference);
                    continue;
                }
                const uint64_t row = pass - 1;
                report.sweep[row] =
                    sweep_row(report, static_cast<int>(row) + 1, request.timing, request.whole_sweep, buffers[worker]);
            }
        },
        workers);
    if (request.trace) report.trace = trace_rotation(*request.trace);
    if (request.trace && inputs.port_steps && !inputs.port_steps->kept.empty()) {
        // The traced angle's values, which the reader kept.
        std::array<std::optional<uint16_t>, step_slots> port;
        for (size_t slot = 0; slot < step_slots; ++slot)
            if (const std::optional<uint32_t>& v = inputs.port_steps->kept[slot])
                port[slot] = static_cast<uint16_t>(*v);
        report.trace_port = port;
    }
    if (inputs.imported) {
        ImportFigures im;
        im.name = inputs.import_name;
        im.results = inputs.imported;
        im.agreement = agreement_with_engine(report.engine, *inputs.imported);
        im.imported = analysis_of(report.reference, *inputs.imported);
        Results same_angles = report.engine;
        same_angles.given = inputs.imported->given;
        same_angles.count = inputs.imported->count;
        im.engine = analysis_of(report.reference, same_angles);
        im.diagnosis = diagnose(report.engine, *inputs.imported);
        for (uint32_t a = 0; a < angle_count; ++a) {
            if (!inputs.imported->given[a]) continue;
            if (!im.runs.empty() && im.runs.back().second + 1u == a)
                im.runs.back().second = static_cast<uint16_t>(a);
            else
                im.runs.emplace_back(static_cast<uint16_t>(a), static_cast<uint16_t>(a));
        }
        report.import = std::move(im);
        // The invariants are the routine under test's.
        report.invariants = analysis_invariants(*inputs.imported);
    }
    report.verdict = judge(request, inputs, report);
    return report;
}
