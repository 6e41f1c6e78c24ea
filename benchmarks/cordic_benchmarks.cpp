// Speed of the fixed-point CORDIC sine/cosine against the math library, and
// of the two hexagon routines, measured side by side in one run.  After the
// usual table the run prints the ratios that matter, from the medians of the
// repetitions.
//
// Inputs are tables filled at run time from a seeded generator, so the
// compiler cannot see through them; every result is kept with
// benchmark::DoNotOptimize.  Each benchmark times one call per iteration; the
// cost of the loop and the table read alone is measured as "loop_overhead".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "measure/accuracy.h"
#include "cordic/cordic.h"
#include "hexagon/hexagon.h"

namespace {

constexpr uint32_t table_size = 1u << 16;
constexpr uint32_t table_mask = table_size - 1;

struct Inputs {
    std::vector<uint16_t> sequential;
    std::vector<uint16_t> random;
    std::vector<double> sequential_radians;
    std::vector<double> random_radians;
};

const Inputs& inputs()
{
    static const Inputs in = [] {
        Inputs t;
        std::mt19937 generator(20261222);
        std::uniform_int_distribution<int> any_angle(0, 0xFFFF);
        for (uint32_t i = 0; i < table_size; ++i) {
            t.sequential.push_back(static_cast<uint16_t>(i));
            t.random.push_back(static_cast<uint16_t>(any_angle(generator)));
        }
        for (uint32_t i = 0; i < table_size; ++i) {
            t.sequential_radians.push_back(i * (pi / 32768.0));
            t.random_radians.push_back(t.random[i] * (pi / 32768.0));
        }
        return t;
    }();
    return in;
}

// ------------------------------------------------------------ sine and cosine

void loop_overhead(benchmark::State& state)
{
    const uint16_t* angles = inputs().random.data();
    uint32_t i = 0;
    for (auto _ : state) {
        uint16_t a = angles[i++ & table_mask];
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}

void cordic_on(benchmark::State& state, const std::vector<uint16_t>& table)
{
    const uint16_t* angles = table.data();
    uint32_t i = 0;
    for (auto _ : state) {
        int16_t s;
        int16_t c;
        cordic_sin_cos(angles[i++ & table_mask], s, c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}

void cordic_sequential(benchmark::State& state)
{
    cordic_on(state, inputs().sequential);
}
void cordic_random(benchmark::State& state)
{
    cordic_on(state, inputs().random);
}

// Each angle depends on the previous result, so calls cannot overlap: the
// time of one call from start to finish.
void cordic_latency(benchmark::State& state)
{
    uint16_t angle = inputs().random[0];
    for (auto _ : state) {
        int16_t s;
        int16_t c;
        cordic_sin_cos(angle, s, c);
        angle = static_cast<uint16_t>((angle ^ static_cast<uint16_t>(s)) + 0x9E37);
    }
    benchmark::DoNotOptimize(angle);
    state.SetItemsProcessed(state.iterations());
}

// std::sin and std::cos as two calls: the compiler would otherwise merge
// them into one sincos, so the cosine's argument goes through an opaque copy.
void library_on(benchmark::State& state, const std::vector<double>& table)
{
    const double* radians = table.data();
    uint32_t i = 0;
    for (auto _ : state) {
        double r = radians[i++ & table_mask];
        double s = std::sin(r);
        benchmark::DoNotOptimize(r);
        double c = std::cos(r);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}

void sin_cos_sequential(benchmark::State& state)
{
    library_on(state, inputs().sequential_radians);
}
void sin_cos_random(benchmark::State& state)
{
    library_on(state, inputs().random_radians);
}

void sincos_random(benchmark::State& state)
{
    const double* radians = inputs().random_radians.data();
    uint32_t i = 0;
    for (auto _ : state) {
        double s;
        double c;
        sincos(radians[i++ & table_mask], &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}

void sin_cos_latency(benchmark::State& state)
{
    uint16_t angle = inputs().random[0];
    for (auto _ : state) {
        double r = angle * (pi / 32768.0);
        const double s = std::sin(r);
        benchmark::DoNotOptimize(r);
        const double c = std::cos(r);
        benchmark::DoNotOptimize(c);
        angle = static_cast<uint16_t>((angle ^ static_cast<uint16_t>(static_cast<int32_t>(s * 16384))) + 0x9E37);
    }
    benchmark::DoNotOptimize(angle);
    state.SetItemsProcessed(state.iterations());
}

// ------------------------------------------------------------ hexagons

using HexagonRoutine = void (*)(int16_t, int16_t, int16_t, int16_t);

void hexagon_calls(benchmark::State& state, HexagonRoutine routine, int calls)
{
    int16_t cx = 320, cy = 240, sx = 400, sy = 305;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cx);
        benchmark::DoNotOptimize(cy);
        benchmark::DoNotOptimize(sx);
        benchmark::DoNotOptimize(sy);
        for (int k = 0; k < calls; ++k) routine(cx, cy, sx, sy);
        benchmark::ClobberMemory();  // the vertex buffer is the result
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

void hexagon_cordic_call(benchmark::State& state)
{
    hexagon_calls(state, hexagon_cordic, 1);
}
void hexagon_float_call(benchmark::State& state)
{
    hexagon_calls(state, hexagon_float, 1);
}

// The timing screen's loops: 1,000 calls, through a pointer the compiler
// cannot see through, as the screen makes them.
void hexagon_timing_loop(benchmark::State& state, HexagonRoutine routine)
{
    HexagonRoutine volatile call = routine;
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k) call(320, 240, 400, 305);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void hexagon_cordic_1000(benchmark::State& state)
{
    hexagon_timing_loop(state, hexagon_cordic);
}
void hexagon_float_1000(benchmark::State& state)
{
    hexagon_timing_loop(state, hexagon_float);
}

// ------------------------------------------------------------ statistics

// The statistics screen's run without the screen: 16,384 angles against
// the library.
void statistics_run(benchmark::State& state)
{
    for (auto _ : state) {
        FirstQuadrantFigures figures = first_quadrant_figures();
        benchmark::DoNotOptimize(figures);
    }
    state.SetItemsProcessed(state.iterations() * 16384);
}

#define CORDIC_BENCHMARK(name) BENCHMARK(name)->Repetitions(9)->ReportAggregatesOnly(true)

CORDIC_BENCHMARK(loop_overhead);
CORDIC_BENCHMARK(cordic_sequential);
CORDIC_BENCHMARK(cordic_random);
CORDIC_BENCHMARK(cordic_latency);
CORDIC_BENCHMARK(sin_cos_sequential);
CORDIC_BENCHMARK(sin_cos_random);
CORDIC_BENCHMARK(sincos_random);
CORDIC_BENCHMARK(sin_cos_latency);
CORDIC_BENCHMARK(hexagon_cordic_call);
CORDIC_BENCHMARK(hexagon_float_call);
CORDIC_BENCHMARK(hexagon_cordic_1000)->Unit(benchmark::kMicrosecond);
CORDIC_BENCHMARK(hexagon_float_1000)->Unit(benchmark::kMicrosecond);
CORDIC_BENCHMARK(statistics_run)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ ratios

// The console table as usual, and the median time per item of each
// benchmark kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved run reads cleanly.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.iterations == 0) continue;
            const double items = run.counters.count("items_per_second") ? run.counters.at("items_per_second").value : 0;
            if (items > 0) median_ns_per_item[run.run_name.function_name] = 1e9 / items;
        }
    }

    std::map<std::string, double> median_ns_per_item;
};

void print_ratio(const RatioReporter& r, const char* what, const char* a, const char* b, double target)
{
    const auto x = r.median_ns_per_item.find(a);
    const auto y = r.median_ns_per_item.find(b);
    if (x == r.median_ns_per_item.end() || y == r.median_ns_per_item.end()) return;
    const double ratio = x->second / y->second;
    if (target > 0)
        std::printf("  %-52s %6.3f  (target <= %.2f: %s)\n", what, ratio, target, ratio <= target ? "met" : "NOT met");
    else
        std::printf("  %-52s %6.3f\n", what, ratio);
}

}  // namespace

int main(int argc, char** argv)
{
    cordic_init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of median times per call:\n");
    print_ratio(reporter, "cordic_sin_cos / (sin + cos), random angles", "cordic_random", "sin_cos_random", 0.60);
    print_ratio(reporter, "cordic_sin_cos random / sequential angles", "cordic_random", "cordic_sequential", 1.15);
    print_ratio(reporter, "hexagon_cordic / hexagon_float", "hexagon_cordic_call", "hexagon_float_call", 0.90);
    print_ratio(reporter, "cordic_sin_cos / sincos, random angles", "cordic_random", "sincos_random", 0);
    print_ratio(reporter, "cordic_sin_cos / (sin + cos), sequential angles", "cordic_sequential", "sin_cos_sequential",
                0);
    print_ratio(reporter, "cordic_sin_cos / (sin + cos), latency", "cordic_latency", "sin_cos_latency", 0);
    print_ratio(reporter, "hexagon 1,000-call loops, CORDIC / float", "hexagon_cordic_1000", "hexagon_float_1000", 0);
    benchmark::Shutdown();
    return 0;
}
