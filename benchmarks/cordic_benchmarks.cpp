// Speed of the fixed-point CORDIC engine against the math library, and of
// the two hexagon routines, in one run of Google Benchmark.
//
// Every benchmark runs a workload in blocks: one iteration is one block
// (1,024 calls, or 16 batch calls of 1,024 angles), and the "per_item"
// counter is the time of one item of it (one angle, or one hexagon).  Inputs
// are tables filled at run time from a seeded generator, so the compiler
// cannot see through them; every result is kept with benchmark::DoNotOptimize
// or read by the compiler-opaque engine.  "one_call/loop_overhead" is the loop
// and the table read alone.
//
// The ratios come from the "ratio/..." benchmarks.  Each runs two workloads
// in alternating blocks of some tens of microseconds and times every block,
// so that a burst of noise on the shared machine falls on both sides; one
// repetition is one round, and its "ratio" counter is the first workload's
// time per item over the second's.  After Google Benchmark's own output, the
// console (or, for the other formats, the error stream) gets each ratio's
// median and spread over the rounds against its target, and the times in
// cycles of the clock measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "benchmarks/vector_libm.h"
#include "cordic/cordic.h"
#include "form_table.h"
#include "hexagon/forms.h"
#include "hexagon/hexagon.h"
#include "measure/accuracy.h"

namespace {

constexpr uint32_t table_size = 1u << 16;
constexpr uint32_t table_mask = table_size - 1;
constexpr uint32_t calls_per_block = 1024;
constexpr uint32_t batch_size = 1024;
constexpr uint32_t batches_per_block = 16;
constexpr double radians_per_unit = pi / 32768.0;

// ------------------------------------------------------------ inputs

struct Inputs {
    std::vector<uint16_t> sequential;
    std::vector<uint16_t> random;
    std::vector<double> sequential_radians;
    std::vector<double> random_radians;  // the same angles as `random`
    std::vector<float> random_radians_float;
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
            t.sequential_radians.push_back(i * radians_per_unit);
            t.random_radians.push_back(t.random.back() * radians_per_unit);
            t.random_radians_float.push_back(static_cast<float>(t.random_radians.back()));
        }
        return t;
    }();
    return in;
}

// Where a workload is in its table, kept from one block to the next.
struct Cursor {
    uint32_t index = 0;
};

struct Workload {
    uint32_t items;  // per block
    void (*run_block)(Cursor&);
};

// ------------------------------------------------------------ one call at a time

void loop_overhead_block(Cursor& cursor)
{
    const uint16_t* angles = inputs().random.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        uint16_t a = angles[i++ & table_mask];
        benchmark::DoNotOptimize(a);
    }
    cursor.index = i;
}

void cordic_calls(Cursor& cursor, const std::vector<uint16_t>& table, CordicSinCos sin_cos)
{
    const uint16_t* angles = table.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        int16_t s;
        int16_t c;
        sin_cos(angles[i++ & table_mask], s, c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    cursor.index = i;
}

void cordic_random_block(Cursor& cursor)
{
    cordic_calls(cursor, inputs().random, cordic_sin_cos);
}
void cordic_sequential_block(Cursor& cursor)
{
    cordic_calls(cursor, inputs().sequential, cordic_sin_cos);
}

// One form of the engine, called directly rather than through the choice
// cordic_init made.
template <CordicSinCos SinCos>
void cordic_form_block(Cursor& cursor)
{
    cordic_calls(cursor, inputs().random, SinCos);
}

// std::sin and std::cos as two calls: the compiler would otherwise merge
// them into one sincos, so the cosine's argument goes through an opaque copy.
template <class Real>
void library_calls(Cursor& cursor, const std::vector<Real>& table)
{
    const Real* radians = table.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        Real r = radians[i++ & table_mask];
        Real s = std::sin(r);
        benchmark::DoNotOptimize(r);
        Real c = std::cos(r);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    cursor.index = i;
}

void sin_cos_random_block(Cursor& cursor)
{
    library_calls(cursor, inputs().random_radians);
}
void sin_cos_sequential_block(Cursor& cursor)
{
    library_calls(cursor, inputs().sequential_radians);
}
void sinf_cosf_random_block(Cursor& cursor)
{
    library_calls(cursor, inputs().random_radians_float);
}

void sincos_random_block(Cursor& cursor)
{
    const double* radians = inputs().random_radians.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        double s;
        double c;
        sincos(radians[i++ & table_mask], &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    cursor.index = i;
}

// ------------------------------------------------------------ latency

// Chains through the table of random angles: the next index is the current
// one plus 1 or 2, chosen by the previous call's results, so that no call
// can start before the one before it has finished.  Both chains read their
// angle from a table (integer units for the engine, radians for the
// library); the library's results also pass a conversion to integer, whose
// cost the index walks below measure.
void cordic_latency_block(Cursor& cursor)
{
    const uint16_t* angles = inputs().random.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        int16_t s;
        int16_t c;
        cordic_sin_cos(angles[i], s, c);
        i = (i + 1 + (static_cast<uint32_t>(s ^ c) & 1)) & table_mask;
    }
    cursor.index = i;
}

void sin_cos_latency_block(Cursor& cursor)
{
    const double* radians = inputs().random_radians.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        double r = radians[i];
        const double s = std::sin(r);
        benchmark::DoNotOptimize(r);
        const double c = std::cos(r);
        const int32_t bits = static_cast<int32_t>(s * 16384) ^ static_cast<int32_t>(c * 16384);
        i = (i + 1 + (static_cast<uint32_t>(bits) & 1)) & table_mask;
    }
    cursor.index = i;
}

// The same walks without the sine and cosine: the table read and index
// arithmetic alone, from integer angles and from radians through the
// library chain's conversion.  Their difference is the conversion's cost.
void walk_integer_block(Cursor& cursor)
{
    const uint16_t* angles = inputs().random.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k) i = (i + 1 + (angles[i] & 1u)) & table_mask;
    cursor.index = i;
}

void walk_double_block(Cursor& cursor)
{
    const double* radians = inputs().random_radians.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k)
        i = (i + 1 + (static_cast<uint32_t>(static_cast<int32_t>(radians[i] * 16384)) & 1)) & table_mask;
    cursor.index = i;
}

// ------------------------------------------------------------ hexagons

using HexagonRoutine = void (*)(int16_t, int16_t, int16_t, int16_t);

// One call per item on the timing screen's arguments, which the compiler
// must take as unknown on every call.
template <HexagonRoutine Routine>
void hexagon_block(Cursor&)
{
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        int16_t cx = 320, cy = 240, sx = 400, sy = 305;
        benchmark::DoNotOptimize(cx);
        benchmark::DoNotOptimize(cy);
        benchmark::DoNotOptimize(sx);
        benchmark::DoNotOptimize(sy);
        Routine(cx, cy, sx, sy);
        benchmark::ClobberMemory();  // the vertex buffer is the result
    }
}

// The timing screen's loop: 1,000 calls through a pointer the compiler
// cannot see through, as the screen makes them.
template <HexagonRoutine Routine>
void hexagon_1000_block(Cursor&)
{
    HexagonRoutine volatile call = Routine;
    for (int k = 0; k < 1000; ++k) call(320, 240, 400, 305);
    benchmark::ClobberMemory();
}

// ------------------------------------------------------------ many angles per call

struct BatchBuffers {
    int16_t sines[batch_size];
    int16_t cosines[batch_size];
    double real_sines[batch_size];
    double real_cosines[batch_size];
    float float_sines[batch_size];
    float float_cosines[batch_size];
};

BatchBuffers& buffers()
{
    static BatchBuffers b;
    return b;
}

// Sixteen calls, each over the next 1,024 angles of the random table.
template <class Call>
void batches(Cursor& cursor, Call call)
{
    for (uint32_t b = 0; b < batches_per_block; ++b) {
        call(cursor.index);
        benchmark::ClobberMemory();
        cursor.index = (cursor.index + batch_size) & table_mask;
    }
}

template <CordicSinCosMany SinCosMany>
void cordic_many_calls(Cursor& cursor)
{
    batches(cursor, [](uint32_t first) {
        SinCosMany(inputs().random.data() + first, buffers().sines, buffers().cosines, batch_size);
    });
}

using VectorSinCos = void (*)(const double*, double*, double*, size_t);

template <VectorSinCos SinCos>
void vector_sin_cos_block(Cursor& cursor)
{
    batches(cursor, [](uint32_t first) {
        SinCos(inputs().random_radians.data() + first, buffers().real_sines, buffers().real_cosines, batch_size);
    });
}

void vector_sinf_cosf_block(Cursor& cursor)
{
    batches(cursor, [](uint32_t first) {
        vector_sinf_cosf(inputs().random_radians_float.data() + first, buffers().float_sines, buffers().float_cosines,
                         batch_size);
    });
}

// A plain loop of std::sin and std::cos over the same arrays.
void sin_cos_loop_block(Cursor& cursor)
{
    batches(cursor, [](uint32_t first) {
        const double* radians = inputs().random_radians.data() + first;
        for (uint32_t k = 0; k < batch_size; ++k) {
            double r = radians[k];
            buffers().real_sines[k] = std::sin(r);
            benchmark::DoNotOptimize(r);
            buffers().real_cosines[k] = std::cos(r);
        }
    });
}

// ------------------------------------------------------------ the rest

// The statistics screen's run without the screen: 16,384 angles against
// the library.
void statistics_block(Cursor&)
{
    FirstQuadrantFigures figures = first_quadrant_figures();
    benchmark::DoNotOptimize(figures);
}

// A chain of 1,000 dependent one-cycle additions: its time per item is one
// cycle of the core's clock, at whatever speed the core runs under this load.
void clock_block(Cursor&)
{
#if defined(__x86_64__)
    uint64_t x = 0;
    for (int k = 0; k < 10; ++k) asm volatile(".rept 100\n\tadd $1, %0\n\t.endr" : "+r"(x));
    benchmark::DoNotOptimize(x);
#endif
}

// ------------------------------------------------------------ the workloads

constexpr Workload loop_overhead{calls_per_block, loop_overhead_block};
constexpr Workload cordic_random{calls_per_block, cordic_random_block};
constexpr Workload cordic_sequential{calls_per_block, cordic_sequential_block};
constexpr Workload sin_cos_random{calls_per_block, sin_cos_random_block};
constexpr Workload sin_cos_sequential{calls_per_block, sin_cos_sequential_block};
constexpr Workload sincos_random{calls_per_block, sincos_random_block};
constexpr Workload sinf_cosf_random{calls_per_block, sinf_cosf_random_block};
constexpr Workload cordic_latency{calls_per_block, cordic_latency_block};
constexpr Workload sin_cos_latency{calls_per_block, sin_cos_latency_block};
constexpr Workload walk_integer{calls_per_block, walk_integer_block};
constexpr Workload walk_double{calls_per_block, walk_double_block};
constexpr Workload hexagon_cordic_calls{calls_per_block, hexagon_block<hexagon_cordic>};
constexpr Workload hexagon_cordic_portable_calls{calls_per_block, hexagon_block<hexagon_cordic_portable>};
constexpr Workload hexagon_float_calls{calls_per_block, hexagon_block<hexagon_float>};
constexpr Workload hexagon_cordic_1000{1000, hexagon_1000_block<hexagon_cordic>};
constexpr Workload hexagon_float_1000{1000, hexagon_1000_block<hexagon_float>};
constexpr Workload cordic_many{batches_per_block * batch_size, cordic_many_calls<cordic_sin_cos_many>};
constexpr Workload vector_sin_cos_batches{batches_per_block * batch_size, vector_sin_cos_block<vector_sin_cos>};
constexpr Workload vector_sin_cos_baseline_batches{batches_per_block * batch_size,
                                                   vector_sin_cos_block<vector_sin_cos_baseline>};
constexpr Workload vector_sinf_cosf_batches{batches_per_block * batch_size, vector_sinf_cosf_block};
constexpr Workload sin_cos_loop{batches_per_block * batch_size, sin_cos_loop_block};
constexpr Workload statistics{first_quadrant_angles, statistics_block};
constexpr Workload core_clock{1000, clock_block};

// The engine's forms, each called directly.
constexpr Workload cordic_portable{calls_per_block, cordic_form_block<cordic_sin_cos_portable>};
constexpr Workload cordic_many_portable{batches_per_block * batch_size,
                                        cordic_many_calls<cordic_sin_cos_many_portable>};
#if defined(__x86_64__)
constexpr Workload cordic_ssse3{calls_per_block, cordic_form_block<cordic_sin_cos_ssse3>};
constexpr Workload cordic_many_ssse3{batches_per_block * batch_size, cordic_many_calls<cordic_sin_cos_many_ssse3>};
constexpr Workload cordic_many_avx2{batches_per_block * batch_size, cordic_many_calls<cordic_sin_cos_many_avx2>};
#endif

// ------------------------------------------------------------ benchmarks

void set_per_item(benchmark::State& state, uint32_t items)
{
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["per_item"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void time_blocks(benchmark::State& state, const Workload& workload)
{
    Cursor cursor;
    for (auto _ : state) workload.run_block(cursor);
    set_per_item(state, workload.items);
}

// A form this processor lacks is reported as skipped.
void time_form(benchmark::State& state, bool available, const Workload& workload)
{
    if (!available) {
        state.SkipWithError("this processor cannot run this form");
        return;
    }
    time_blocks(state, workload);
}

double seconds_of(const Workload& workload, Cursor& cursor)
{
    const auto start = std::chrono::steady_clock::now();
    workload.run_block(cursor);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Two workloads in alternating blocks, A first in one iteration and B first
// in the next; the counters give the round's time per item of each side and
// their ratio.
void time_pair(benchmark::State& state, const Workload& a, const Workload& b)
{
    Cursor cursor_a;
    Cursor cursor_b;
    double seconds_a = 0;
    double seconds_b = 0;
    bool a_first = true;
    for (auto _ : state) {
        if (a_first) {
            seconds_a += seconds_of(a, cursor_a);
            seconds_b += seconds_of(b, cursor_b);
        } else {
            seconds_b += seconds_of(b, cursor_b);
            seconds_a += seconds_of(a, cursor_a);
        }
        a_first = !a_first;
    }
    const auto blocks = static_cast<double>(state.iterations());
    const double a_ns = seconds_a * 1e9 / (blocks * a.items);
    const double b_ns = seconds_b * 1e9 / (blocks * b.items);
    state.counters["a_ns"] = a_ns;
    state.counters["b_ns"] = b_ns;
    state.counters["ratio"] = a_ns / b_ns;
}

double lowest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}
double highest(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

// Every benchmark reports the lowest and highest of its repetitions beside
// Google Benchmark's mean, median and deviation.
#define CORDIC_BENCHMARK(group, name, ...)      \
    BENCHMARK_CAPTURE(group, name, __VA_ARGS__) \
        ->Unit(benchmark::kMicrosecond)         \
        ->ComputeStatistics("min", lowest)      \
        ->ComputeStatistics("max", highest)

void one_call(benchmark::State& state, const Workload& w)
{
    time_blocks(state, w);
}
void latency(benchmark::State& state, const Workload& w)
{
    time_blocks(state, w);
}
void hexagon(benchmark::State& state, const Workload& w)
{
    time_blocks(state, w);
}
void batch(benchmark::State& state, const Workload& w)
{
    time_blocks(state, w);
}
void form(benchmark::State& state, bool available, const Workload& w)
{
    time_form(state, available, w);
}
void run(benchmark::State& state, const Workload& w)
{
    time_blocks(state, w);
}

CORDIC_BENCHMARK(one_call, loop_overhead, loop_overhead);
CORDIC_BENCHMARK(one_call, cordic_random, cordic_random);
CORDIC_BENCHMARK(one_call, cordic_sequential, cordic_sequential);
CORDIC_BENCHMARK(one_call, sin_cos_random, sin_cos_random);
CORDIC_BENCHMARK(one_call, sin_cos_sequential, sin_cos_sequential);
CORDIC_BENCHMARK(one_call, sincos_random, sincos_random);
CORDIC_BENCHMARK(one_call, sinf_cosf_random, sinf_cosf_random);
CORDIC_BENCHMARK(latency, cordic, cordic_latency);
CORDIC_BENCHMARK(latency, sin_cos, sin_cos_latency);
CORDIC_BENCHMARK(latency, walk_integer, walk_integer);
CORDIC_BENCHMARK(latency, walk_double, walk_double);
CORDIC_BENCHMARK(hexagon, cordic, hexagon_cordic_calls);
CORDIC_BENCHMARK(hexagon, float, hexagon_float_calls);
CORDIC_BENCHMARK(hexagon, cordic_1000_loop, hexagon_cordic_1000);
CORDIC_BENCHMARK(hexagon, float_1000_loop, hexagon_float_1000);
CORDIC_BENCHMARK(batch, cordic_many, cordic_many);
CORDIC_BENCHMARK(batch, vector_sin_cos, vector_sin_cos_batches);
CORDIC_BENCHMARK(batch, vector_sin_cos_baseline, vector_sin_cos_baseline_batches);
CORDIC_BENCHMARK(batch, vector_sinf_cosf, vector_sinf_cosf_batches);
CORDIC_BENCHMARK(batch, sin_cos_loop, sin_cos_loop);
CORDIC_BENCHMARK(run, statistics, statistics);
#if defined(__x86_64__)
CORDIC_BENCHMARK(run, clock, core_clock);
#endif

// The engine's forms one by one; form_table.h lists them in this order, which
// gives the place of each one's availability check.
CORDIC_BENCHMARK(form, one_call_portable, true, cordic_portable);
CORDIC_BENCHMARK(form, many_portable, true, cordic_many_portable);
CORDIC_BENCHMARK(form, hexagon_portable, true, hexagon_cordic_portable_calls);
#if defined(__x86_64__)
CORDIC_BENCHMARK(form, one_call_ssse3, cordic_sin_cos_forms()[1].available(), cordic_ssse3);
CORDIC_BENCHMARK(form, many_ssse3, cordic_sin_cos_many_forms()[1].available(), cordic_many_ssse3);
CORDIC_BENCHMARK(form, many_avx2, cordic_sin_cos_many_forms()[2].available(), cordic_many_avx2);
#endif

// ------------------------------------------------------------ ratios

// A compared pair: A over B per item, with a target for the ratio and
// optionally for A's time per item.
struct Comparison {
    const char* name;  // the benchmark is ratio/<name>
    const char* what;
    const Workload& a;
    const Workload& b;
    double ratio_target;  // 0: no target
    const char* ratio_origin;
    double a_ns_target;  // 0: no target
    const char* a_ns_origin;
};

// The targets are the bench's speed goals, set out with their reasons in
// docs/performance.md.
const Comparison comparisons[] = {
    {"cordic_vs_sin_cos_random", "cordic_sin_cos / (sin + cos), random angles", cordic_random, sin_cos_random, 0.55,
     "goal for one call in SIMD registers", 0, nullptr},
    {"cordic_random_vs_sequential", "cordic_sin_cos, random / sequential angles", cordic_random, cordic_sequential,
     1.15, "goal of the branch-free steps: no cost for random angles", 0, nullptr},
    {"hexagon_cordic_vs_float", "hexagon_cordic / hexagon_float", hexagon_cordic_calls, hexagon_float_calls, 0.90,
     "goal for the fixed-point hexagon", 0, nullptr},
    {"cordic_many_vs_vector_sin_cos", "cordic_sin_cos_many / libmvec sin + cos, widest", cordic_many,
     vector_sin_cos_batches, 0.30, "goal for the batch engine", 1.0, "goal for the batch engine, ns per angle"},
    {"cordic_many_vs_vector_sin_cos_baseline", "cordic_sin_cos_many / libmvec sin + cos, flags alone", cordic_many,
     vector_sin_cos_baseline_batches, 0.30, "goal for the batch engine", 0, nullptr},
    {"cordic_vs_sincos_random", "cordic_sin_cos / sincos, random angles", cordic_random, sincos_random, 0, nullptr, 0,
     nullptr},
    {"cordic_vs_sinf_cosf_random", "cordic_sin_cos / (sinf + cosf), random angles", cordic_random, sinf_cosf_random, 0,
     nullptr, 0, nullptr},
    {"cordic_vs_sin_cos_sequential", "cordic_sin_cos / (sin + cos), sequential angles", cordic_sequential,
     sin_cos_sequential, 0, nullptr, 0, nullptr},
    {"cordic_vs_sin_cos_latency", "cordic_sin_cos / (sin + cos), latency chains", cordic_latency, sin_cos_latency, 0,
     nullptr, 0, nullptr},
    {"hexagon_1000_loops", "hexagon 1,000-call loops, CORDIC / float", hexagon_cordic_1000, hexagon_float_1000, 0,
     nullptr, 0, nullptr},
    {"cordic_many_vs_sin_cos_loop", "cordic_sin_cos_many / loop of sin + cos", cordic_many, sin_cos_loop, 0, nullptr, 0,
     nullptr},
    {"cordic_many_vs_vector_sinf_cosf", "cordic_sin_cos_many / libmvec sinf + cosf, widest", cordic_many,
     vector_sinf_cosf_batches, 0, nullptr, 0, nullptr},
};

void register_comparisons()
{
    for (const Comparison& c : comparisons)
        benchmark::RegisterBenchmark((std::string("ratio/") + c.name).c_str(), time_pair, c.a, c.b)
            ->ComputeStatistics("min", lowest)
            ->ComputeStatistics("max", highest);
}

// Per benchmark and counter: the value of every repetition, or, where only
// aggregates were reported (--benchmark_display_aggregates_only), their
// median, lowest and highest.
struct Spread {
    std::vector<double> values;
    std::map<std::string, double> aggregates;

    bool empty() const { return values.empty() && aggregates.empty(); }

    double median() const
    {
        if (values.empty()) return aggregate("median");
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double low() const { return values.empty() ? aggregate("min") : lowest(values); }
    double high() const { return values.empty() ? aggregate("max") : highest(values); }
    size_t rounds = 0;

private:
    double aggregate(const std::string& name) const
    {
        const auto found = aggregates.find(name);
        return found == aggregates.end() ? std::nan("") : found->second;
    }
};

// Passes everything to the reporter that --benchmark_format chose, and keeps
// the counters for the summary.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    explicit CollectingReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        shown_->ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            for (const auto& [counter, value] : run.counters) {
                Spread& spread = spreads[run.run_name.function_name + ":" + counter];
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

    void Finalize() override { shown_->Finalize(); }

    bool empty() const { return spreads.empty(); }

    const Spread* find(const std::string& benchmark, const std::string& counter) const
    {
        const auto found = spreads.find(benchmark + ":" + counter);
        return found == spreads.end() || found->second.empty() ? nullptr : &found->second;
    }

private:
    benchmark::BenchmarkReporter* shown_;
    std::map<std::string, Spread> spreads;
};

// Standard output for the reporters: written with write(2) through a
// buffer of its own, keeping the first write's failure.  Google Benchmark's
// reporters do not look at their stream's state, and a table that could not
// be written must not pass for a measurement.
class CheckedStandardOutput : public std::streambuf {
public:
    CheckedStandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }

    // The errno of the first write that failed; 0 if none did.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        for (const char* p = pbase(); p < pptr() && error_ == 0;) {
            const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<size_t>(pptr() - p));
            if (n > 0)
                p += n;
            else if (n == 0 || errno != EINTR)
                error_ = n == 0 ? EIO : errno;
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return error_ == 0;
    }

    char buffer_[4096];
    int error_ = 0;
};

void print_summary(const CollectingReporter& r, std::FILE* out, double run_seconds)
{
    if (r.empty()) return;  // nothing ran (--benchmark_list_tests, or a filter that matched nothing)
    std::fprintf(out, "\ncordic-benchmarks %s: engine form %s, batch form %s, libmvec %s; the run took %.0f s\n",
                 CORDIC_VERSION, cordic_sin_cos_form(), cordic_sin_cos_many_form(), vector_libm_form(), run_seconds);

    // The clock's per_item is the time of one cycle in seconds.
    const Spread* clock = r.find("run/clock", "per_item");
    const double cycle_ghz = clock ? 1e-9 / clock->median() : 0;
    auto cycles = [&](double ns) {
        char text[32];
        if (cycle_ghz > 0)
            std::snprintf(text, sizeof text, "%6.1f", ns * cycle_ghz);
        else
            std::snprintf(text, sizeof text, "%6s", "-");
        return std::string(text);
    };

    bool header = false;
    for (const Comparison& c : comparisons) {
        const std::string name = std::string("ratio/") + c.name;
        const Spread* ratio = r.find(name, "ratio");
        const Spread* a_ns = r.find(name, "a_ns");
        const Spread* b_ns = r.find(name, "b_ns");
        if (!ratio || !a_ns || !b_ns) continue;
        if (!header) {
            std::fprintf(out,
                         "Ratios of time per item, A / B, taken per round (a round is one repetition of a ratio/ "
                         "benchmark, A and B in alternating blocks):\n"
                         "median [lowest, highest] over the rounds; A and B in ns (median) and in cycles%s\n",
                         cycle_ghz > 0 ? "" : " (no clock measured: run/clock was filtered out)");
            if (cycle_ghz > 0) std::fprintf(out, "at the clock measured by run/clock, %.2f GHz\n", cycle_ghz);
            std::fprintf(out, "  %-52s %6s %17s %8s %6s %8s %6s  %s\n", "", "ratio", "[low, high]", "A ns", "cyc",
                         "B ns", "cyc", "target");
            header = true;
        }
        const double median = ratio->median();
        std::string target;
        if (c.ratio_target > 0) {
            char text[160];
            std::snprintf(text, sizeof text, "<= %.2f (%s): %s", c.ratio_target, c.ratio_origin,
                          median <= c.ratio_target ? "met" : "NOT met");
            target = text;
        }
        std::fprintf(out, "  %-52s %6.3f [%6.3f, %6.3f] %8.2f %s %8.2f %s  %s\n", c.what, median, ratio->low(),
                     ratio->high(), a_ns->median(), cycles(a_ns->median()).c_str(), b_ns->median(),
                     cycles(b_ns->median()).c_str(), target.c_str());
        if (c.a_ns_target > 0) {
            const double ns = a_ns->median();
            std::fprintf(out, "  %-52s %6.3f [%6.3f, %6.3f] ns per item  <= %.2f (%s): %s\n", "  A alone", ns,
                         a_ns->low(), a_ns->high(), c.a_ns_target, c.a_ns_origin,
                         ns <= c.a_ns_target ? "met" : "NOT met");
        }
    }
    if (header) {
        const Spread* rounds = nullptr;
        for (const Comparison& c : comparisons)
            if ((rounds = r.find(std::string("ratio/") + c.name, "ratio"))) break;
        std::fprintf(out, "  (%zu rounds each)\n", rounds ? rounds->rounds : size_t{0});
    }

    const Spread* walk_integer_ns = r.find("latency/walk_integer", "per_item");
    const Spread* walk_double_ns = r.find("latency/walk_double", "per_item");
    if (walk_integer_ns && walk_double_ns) {
        const double ns = (walk_double_ns->median() - walk_integer_ns->median()) * 1e9;
        std::fprintf(out,
                     "The library's latency chain converts its results to integer: that conversion costs %.2f ns "
                     "(%s cycles) of each of its links (latency/walk_double - latency/walk_integer).\n",
                     ns, cycles(ns).c_str());
    }
}

bool given(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        while (*arg == '-') ++arg;
        if (std::strncmp(arg, flag, std::strlen(flag)) == 0) return true;
    }
    return false;
}

void print_help()
{
    benchmark::PrintDefaultHelp();
    std::printf(
        "\ncordic-benchmarks %s: unless given, --benchmark_repetitions=9 (one repetition of a ratio/ benchmark is\n"
        "one round) and --benchmark_display_aggregates_only=true (the file of --benchmark_out gets every\n"
        "repetition).  The summary of ratios follows the console table, or goes to the error stream for\n"
        "the other formats.\n",
        CORDIC_VERSION);
}

}  // namespace

int main(int argc, char** argv)
{
    cordic_init();
    register_comparisons();

    // This program's defaults for two of Google Benchmark's flags, taken
    // only where neither the command line nor the environment gives them.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string aggregates_only = "--benchmark_display_aggregates_only=true";
    if (!given(argc, argv, "benchmark_repetitions") && !std::getenv("BENCHMARK_REPETITIONS"))
        args.insert(args.begin() + 1, repetitions.data());
    if (!given(argc, argv, "benchmark_display_aggregates_only") &&
        !given(argc, argv, "benchmark_report_aggregates_only") && !std::getenv("BENCHMARK_DISPLAY_AGGREGATES_ONLY"))
        args.insert(args.begin() + 1, aggregates_only.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    benchmark::Initialize(&count, args.data(), print_help);
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::AddCustomContext("cordic_version", CORDIC_VERSION);
    benchmark::AddCustomContext("cordic_engine_form", cordic_sin_cos_form());
    benchmark::AddCustomContext("cordic_batch_form", cordic_sin_cos_many_form());
    benchmark::AddCustomContext("libmvec_form", vector_libm_form());

    CheckedStandardOutput checked;
    std::ostream table(&checked);
    benchmark::BenchmarkReporter* shown = benchmark::CreateDefaultDisplayReporter();
    shown->SetOutputStream(&table);
    const bool console = dynamic_cast<benchmark::ConsoleReporter*>(shown) != nullptr;
    CollectingReporter reporter(shown);
    reporter.SetOutputStream(&table);  // what the library itself prints (--benchmark_list_tests)
    const auto start = std::chrono::steady_clock::now();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    table.flush();
    print_summary(reporter, console ? stdout : stderr, seconds);
    benchmark::Shutdown();
    // The exit status is 0 whatever the figures (a measurement, not a test),
    // but not when the table or the summary could not be written.
    errno = 0;
    const int error = checked.error() ? checked.error() : std::fflush(stdout) != 0 ? errno : 0;
    if (error != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "cordic-benchmarks: cannot write standard output: %s\n",
                     error ? std::strerror(error) : "a write failed");
        return 1;
    }
    return 0;
}
