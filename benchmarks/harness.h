// The benchmarks' harness: the input tables, the blocks every workload runs
// in, the timing of one workload and of two in alternating blocks (the
// ratio rounds), the memory layouts a ratio can be taken over, and the
// registration of benchmarks and ratios as tables.  Each topic's file (one
// call, latency, batch, hexagon, forms, run) holds its workloads and its two
// tables; summary.h reads the ratios back after the run.
//
// Every benchmark runs a workload in blocks: one iteration is one block
// (1,024 calls, or 16 batch calls of 1,024 angles), and the "per_item"
// counter is the time of one item of it (one angle, or one hexagon).  Inputs
// are tables filled at run time from a seeded generator, so the compiler
// cannot see through them; every result is kept with benchmark::DoNotOptimize
// or read by the compiler-opaque engine.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "measure/accuracy.h"

inline constexpr uint32_t table_size = 1u << 16;
inline constexpr uint32_t table_mask = table_size - 1;
inline constexpr uint32_t calls_per_block = 1024;
inline constexpr uint32_t batch_size = 1024;
inline constexpr uint32_t batches_per_block = 16;
inline constexpr uint32_t batch_block_items = batch_size * batches_per_block;
inline constexpr double radians_per_unit = pi / 32768.0;

// The largest shift of a layout's input, in angles: the tables hold this
// many angles more, the first ones again, so that a shifted batch never
// reads past the end.
inline constexpr uint32_t largest_input_shift = 512;

// The same 65,536 angles in each representation the workloads read.  The
// random table is `random` followed by its first largest_input_shift angles
// again (and the same for the radians).
struct Inputs {
    std::vector<uint16_t> sequential;
    std::vector<uint16_t> random;
    std::vector<double> sequential_radians;
    std::vector<double> random_radians;  // the same angles as `random`
    std::vector<float> random_radians_float;
};
const Inputs& inputs();

// Where a memory layout puts a batch workload's data: its input read that
// many angles further on, its outputs that many elements further on in
// static arrays or in arrays on the stack, and the stack moved down by that
// many bytes before each block.  Layout 0 is the plain one: all shifts
// zero, the outputs static, as every benchmark but the ratios over layouts
// runs.
struct Layout {
    uint32_t input_shift;   // angles, at most largest_input_shift
    uint32_t output_shift;  // elements
    uint32_t stack_bytes;
    bool outputs_on_stack;
};
std::span<const Layout> layouts();

// The output arrays of a batch workload's block.
struct BatchOutputs {
    int16_t* sines;
    int16_t* cosines;
    double* real_sines;
    double* real_cosines;
    float* float_sines;
    float* float_cosines;
};

// Where a workload is in its table, kept from one block to the next, the
// layout its block runs in and where that layout puts its outputs (both set
// by the harness before each block).
struct Cursor {
    uint32_t index = 0;
    const Layout* layout = nullptr;  // nullptr: layout 0
    BatchOutputs outputs{};
};

struct Workload {
    uint32_t items;  // per block
    void (*run_block)(Cursor&);
};

// The first angle of a batch that starts at `first` in the random table,
// shifted by the cursor's layout.
inline uint32_t shifted(const Cursor& cursor, uint32_t first)
{
    return first + (cursor.layout ? cursor.layout->input_shift : 0);
}

// Sixteen calls of `call(first, outputs)`, each over the next 1,024 angles
// of the random table from `first`, outputs in the cursor's layout.
template <class Call>
void batches(Cursor& cursor, Call call)
{
    const BatchOutputs out = cursor.outputs;
    for (uint32_t b = 0; b < batches_per_block; ++b) {
        call(shifted(cursor, cursor.index), out);
        benchmark::ClobberMemory();
        cursor.index = (cursor.index + batch_size) & table_mask;
    }
}

// Runs the workload's blocks for the benchmark and sets its counters.
void time_blocks(benchmark::State& state, const Workload& workload);

// A form this processor lacks is reported as skipped.
void time_form(benchmark::State& state, bool available, const Workload& workload);

// Sets the items processed and the "per_item" counter: the time of one item
// of a block of `items`.
void set_per_item(benchmark::State& state, uint32_t items);

// A ratio round's figures from the seconds each side took in each layout
// over `blocks` blocks of its items: each side's nanoseconds per item, and
// the ratio of A's to B's (below 1: A is the faster).
struct RatioFigures {
    std::vector<double> a_ns, b_ns, ratios;  // one a layout
};
RatioFigures ratio_figures(const std::vector<double>& seconds_a, const std::vector<double>& seconds_b, double blocks,
                           uint32_t items_a, uint32_t items_b);

double lowest(const std::vector<double>& v);
double highest(const std::vector<double>& v);
double median_of(std::vector<double> v);

// Every benchmark reports the lowest and highest of its repetitions beside
// Google Benchmark's mean, median and deviation.
#define CORDIC_BENCHMARK(group, name, ...)      \
    BENCHMARK_CAPTURE(group, name, __VA_ARGS__) \
        ->Unit(benchmark::kMicrosecond)         \
        ->ComputeStatistics("min", lowest)      \
        ->ComputeStatistics("max", highest)

// Two workloads timed against each other: A over B per item, with a target
// for the ratio and optionally for A's time per item.  The benchmark is
// ratio/<name>; one repetition of it is one round.
struct RatioPair {
    const char* name;
    const char* what;
    const Workload& a;
    const Workload& b;
    double ratio_target;  // 0: no target
    const char* ratio_origin;
    double a_ns_target;  // 0: no target
    const char* a_ns_origin;
    bool over_layouts;              // each round over every layout of layouts()
    bool (*available)() = nullptr;  // whether this processor runs both sides; none: any does
};

// Adds a topic's table of ratios; they are registered as benchmarks, after
// all the others, by register_ratios(), in the order the tables were added.
int add_ratios(std::span<const RatioPair> pairs);
void register_ratios();

// Every ratio added, in order.
const std::vector<const RatioPair*>& ratio_pairs();

#define CORDIC_RATIOS_CONCAT_(a, b) a##b
#define CORDIC_RATIOS_NAME_(line) CORDIC_RATIOS_CONCAT_(cordic_ratios_added_, line)
#define CORDIC_RATIOS(table) [[maybe_unused]] static const int CORDIC_RATIOS_NAME_(__LINE__) = add_ratios(table)
