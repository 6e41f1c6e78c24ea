// The two hexagon routines of the timing screen: one call at a time on the
// screen's arguments, and the screen's own loop of 1,000 calls through a
// pointer; with their ratios.
#include "hexagon/hexagon.h"
#include "benchmarks/workloads.h"

namespace {

// The timing screen's loop: 1,000 calls through a pointer the compiler
// cannot see through, as the screen makes them.
template <HexagonRoutine Routine>
void hexagon_1000_block(Cursor&)
{
    HexagonRoutine volatile call = Routine;
    for (int k = 0; k < 1000; ++k) call(320, 240, 400, 305);
    benchmark::ClobberMemory();
}

constexpr Workload hexagon_float_calls{calls_per_block, hexagon_block<hexagon_float>};
constexpr Workload hexagon_cordic_1000{1000, hexagon_1000_block<hexagon_cordic>};
constexpr Workload hexagon_float_1000{1000, hexagon_1000_block<hexagon_float>};

void hexagon(benchmark::State& state, const Workload& w)
{
    time_blocks(state, w);
}

CORDIC_BENCHMARK(hexagon, cordic, hexagon_cordic_calls);
CORDIC_BENCHMARK(hexagon, float, hexagon_float_calls);
CORDIC_BENCHMARK(hexagon, cordic_1000_loop, hexagon_cordic_1000);
CORDIC_BENCHMARK(hexagon, float_1000_loop, hexagon_float_1000);

constexpr RatioPair ratios[] = {
    {"hexagon_cordic_vs_float", "hexagon_cordic / hexagon_float", hexagon_cordic_calls, hexagon_float_calls, 0.66,
     "goal for the fixed-point hexagon on AVX-512", 0, nullptr, false},
    {"hexagon_1000_loops", "hexagon 1,000-call loops, CORDIC / float", hexagon_cordic_1000, hexagon_float_1000, 0,
     nullptr, 0, nullptr, false},
};
CORDIC_RATIOS(ratios);

}  // namespace
