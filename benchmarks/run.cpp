// The run as a whole: the statistics screen's first-quadrant run without the
// screen, and the core's clock, which the summary turns times into cycles by.
#include "benchmarks/harness.h"
#include "measure/accuracy.h"

namespace {

// 16,384 angles against the library, as the statistics screen runs them.
void first_quadrant_run_block(Cursor&)
{
    FirstQuadrantFigures figures = first_quadrant_figures();
    benchmark::DoNotOptimize(figures);
}

constexpr Workload first_quadrant_run{first_quadrant_angles, first_quadrant_run_block};

#if defined(__x86_64__)
// One chain of dependent one-cycle additions through the whole timed loop,
// 1,000 an iteration: the sum is carried from one iteration to the next in
// a register, so no addition can start before the one before it, and the
// loop's own counting runs beside the chain.  Its time per item is one cycle
// of the core's clock, at whatever speed the core runs under this load.
// (Chains that started afresh each iteration would overlap in the core's
// reorder window, one's head with the last one's tail, and read the clock
// some 7 % fast.)
void continuous_chain(benchmark::State& state)
{
    uint64_t x = 0;
    for (auto _ : state) asm volatile(".rept 1000\n\tadd $1, %0\n\t.endr" : "+r"(x));
    benchmark::DoNotOptimize(x);
    set_per_item(state, 1000);
}
#endif

void run(benchmark::State& state, const Workload& w)
{
    time_blocks(state, w);
}
CORDIC_BENCHMARK(run, statistics, first_quadrant_run);

// The clock's chain is written in x86-64 instructions; elsewhere the
// summary gives no cycles.
#if defined(__x86_64__)
void run(benchmark::State& state, void (*timed)(benchmark::State&))
{
    timed(state);
}

CORDIC_BENCHMARK(run, clock, continuous_chain);
#endif

}  // namespace
