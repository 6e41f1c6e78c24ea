// Latency: chains of calls in which each call waits for the one before it,
// the engine's and the math library's, and the same walks through the table
// without them, whose difference is the library chain's conversion.
#include <cmath>

#include "benchmarks/harness.h"
#include "cordic/cordic.h"

namespace {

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
        const int32_t bits = static_cast<int32_t>(s * CORDIC_ONE) ^ static_cast<int32_t>(c * CORDIC_ONE);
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
        i = (i + 1 + (static_cast<uint32_t>(static_cast<int32_t>(radians[i] * CORDIC_ONE)) & 1)) & table_mask;
    cursor.index = i;
}

constexpr Workload cordic_latency{calls_per_block, cordic_latency_block};
constexpr Workload sin_cos_latency{calls_per_block, sin_cos_latency_block};
constexpr Workload walk_integer{calls_per_block, walk_integer_block};
constexpr Workload walk_double{calls_per_block, walk_double_block};

void latency(benchmark::State& state, const Workload& w)
{
    time_blocks(state, w);
}

CORDIC_BENCHMARK(latency, cordic, cordic_latency);
CORDIC_BENCHMARK(latency, sin_cos, sin_cos_latency);
CORDIC_BENCHMARK(latency, walk_integer, walk_integer);
CORDIC_BENCHMARK(latency, walk_double, walk_double);

constexpr RatioPair ratios[] = {
    {"cordic_vs_sin_cos_latency", "cordic_sin_cos / (sin + cos), latency chains", cordic_latency, sin_cos_latency, 0,
     nullptr, 0, nullptr, false},
};
CORDIC_RATIOS(ratios);

}  // namespace
