// The benchmarks' harness: input tables, output arrays and layouts, the
// timing of blocks and of ratio rounds, and the table of ratios (harness.h).
#include "benchmarks/harness.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <random>
#include <string>

namespace {

// Room in every output array for the largest layout's shift.
constexpr uint32_t output_room = batch_size + 1024;

struct OutputArrays {
    int16_t sines[output_room];
    int16_t cosines[output_room];
    double real_sines[output_room];
    double real_cosines[output_room];
    float float_sines[output_room];
    float float_cosines[output_room];
};

OutputArrays& output_arrays()
{
    static OutputArrays arrays;
    return arrays;
}

// The layouts a ratio is taken over: the outputs in static arrays, then on
// the stack just above the workload's frames; the stack moved by up to
// 3.5 KB, and the input and the outputs by different steps, so that the
// distances between the stack, the input and the outputs modulo 4 KB (where
// a load can be taken to depend on an earlier store) differ from one layout
// to the next.
constexpr Layout layout_table[] = {
    {0, 0, 0, false}, {8, 24, 512, false},  {56, 168, 1536, false}, {248, 744, 2560, false},
    {0, 0, 0, true},  {24, 72, 1024, true}, {120, 360, 2048, true}, {504, 616, 3584, true},
};
static_assert(std::all_of(std::begin(layout_table), std::end(layout_table), [](const Layout& l) {
    return l.input_shift <= largest_input_shift && l.output_shift + batch_size <= output_room;
}));

BatchOutputs outputs_in(OutputArrays& a, uint32_t shift)
{
    return {a.sines + shift,        a.cosines + shift,     a.real_sines + shift,
            a.real_cosines + shift, a.float_sines + shift, a.float_cosines + shift};
}

double seconds_of(const Workload& workload, Cursor& cursor)
{
    const auto start = std::chrono::steady_clock::now();
    workload.run_block(cursor);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The block in the cursor's layout: the outputs on the stack if the layout
// puts them there, then the stack moved down by the layout's bytes, so that
// the workload's own frames, and those of what it calls, lie that much lower.
__attribute__((noinline)) double seconds_of_shifted(const Workload& workload, Cursor& cursor)
{
    const Layout& layout = *cursor.layout;
    if (layout.outputs_on_stack) {
        auto* arrays = static_cast<OutputArrays*>(__builtin_alloca(sizeof(OutputArrays)));
        benchmark::DoNotOptimize(arrays);
        cursor.outputs = outputs_in(*arrays, layout.output_shift);
    }
    void* moved = __builtin_alloca(layout.stack_bytes + 16);
    benchmark::DoNotOptimize(moved);
    return seconds_of(workload, cursor);
}

}  // namespace

RatioFigures ratio_figures(const std::vector<double>& seconds_a, const std::vector<double>& seconds_b, double blocks,
                           uint32_t items_a, uint32_t items_b)
{
    RatioFigures f;
    for (size_t l = 0; l < seconds_a.size(); ++l) {
        f.a_ns.push_back(seconds_a[l] * 1e9 / (blocks * items_a));
        f.b_ns.push_back(seconds_b[l] * 1e9 / (blocks * items_b));
        f.ratios.push_back(f.a_ns.back() / f.b_ns.back());
    }
    return f;
}

namespace {

// Two workloads in alternating blocks, A first in one iteration and B first
// in the next, in each layout when the pair asks for it; the counters give
// the round's time per item of each side and their ratio (for layouts: the
// median over the layouts, with the lowest and highest layout's ratio and
// B's lowest and highest time).
void time_pair(benchmark::State& state, const RatioPair* pair)
{
    if (pair->available && !pair->available()) {
        state.SkipWithError("this processor cannot run one of the two sides");
        return;
    }
    const size_t n = pair->over_layouts ? layouts().size() : 1;
    std::vector<Cursor> cursors_a(n);
    std::vector<Cursor> cursors_b(n);
    std::vector<double> seconds_a(n, 0.0);
    std::vector<double> seconds_b(n, 0.0);
    for (size_t l = 0; l < n; ++l)
        for (Cursor* c : {&cursors_a[l], &cursors_b[l]}) {
            c->layout = pair->over_layouts ? &layouts()[l] : nullptr;
            c->outputs = outputs_in(output_arrays(), c->layout ? c->layout->output_shift : 0);
        }
    // Without layouts, the blocks run where the round's own frame leaves the
    // stack, and the outputs and input unshifted.
    auto block = [](const Workload& w, Cursor& cursor) {
        return cursor.layout ? seconds_of_shifted(w, cursor) : seconds_of(w, cursor);
    };
    bool a_first = true;
    for (auto _ : state) {
        for (size_t l = 0; l < n; ++l) {
            if (a_first) {
                seconds_a[l] += block(pair->a, cursors_a[l]);
                seconds_b[l] += block(pair->b, cursors_b[l]);
            } else {
                seconds_b[l] += block(pair->b, cursors_b[l]);
                seconds_a[l] += block(pair->a, cursors_a[l]);
            }
        }
        a_first = !a_first;
    }
    const RatioFigures figures =
        ratio_figures(seconds_a, seconds_b, static_cast<double>(state.iterations()), pair->a.items, pair->b.items);
    const std::vector<double>& a_ns = figures.a_ns;
    const std::vector<double>& b_ns = figures.b_ns;
    const std::vector<double>& ratios = figures.ratios;
    state.counters["a_ns"] = median_of(a_ns);
    state.counters["b_ns"] = median_of(b_ns);
    state.counters["ratio"] = median_of(ratios);
    if (pair->over_layouts) {
        state.counters["layout_low"] = lowest(ratios);
        state.counters["layout_high"] = highest(ratios);
        state.counters["b_ns_low"] = lowest(b_ns);
        state.counters["b_ns_high"] = highest(b_ns);
    }
}

std::vector<const RatioPair*>& added_ratios()
{
    static std::vector<const RatioPair*> pairs;
    return pairs;
}

}  // namespace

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
        for (uint32_t i = 0; i < largest_input_shift; ++i) {
            t.random.push_back(t.random[i]);
            t.random_radians.push_back(t.random_radians[i]);
            t.random_radians_float.push_back(t.random_radians_float[i]);
        }
        return t;
    }();
    return in;
}

std::span<const Layout> layouts()
{
    return layout_table;
}

void set_per_item(benchmark::State& state, uint32_t items)
{
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["per_item"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void time_blocks(benchmark::State& state, const Workload& workload)
{
    Cursor cursor;
    cursor.outputs = outputs_in(output_arrays(), 0);
    for (auto _ : state) workload.run_block(cursor);
    set_per_item(state, workload.items);
}

void time_form(benchmark::State& state, bool available, const Workload& workload)
{
    if (!available) {
        state.SkipWithError("this processor cannot run this form");
        return;
    }
    time_blocks(state, workload);
}

double lowest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

double highest(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

double median_of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int add_ratios(std::span<const RatioPair> pairs)
{
    for (const RatioPair& pair : pairs) added_ratios().push_back(&pair);
    return 0;
}

void register_ratios()
{
    for (const RatioPair* pair : added_ratios())
        benchmark::RegisterBenchmark((std::string("ratio/") + pair->name).c_str(), time_pair, pair)
            ->ComputeStatistics("min", lowest)
            ->ComputeStatistics("max", highest);
}

const std::vector<const RatioPair*>& ratio_pairs()
{
    return added_ratios();
}
