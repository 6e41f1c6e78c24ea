// One call at a time: the engine's cordic_sin_cos against the math library's
// sin + cos, sincos, sincosf and sinf + cosf on the same angles, random and
// sequential, and the loop alone; with their ratios.
#include <cmath>

#include "benchmarks/workloads.h"
#include "cordic/cordic.h"

namespace {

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

void cordic_random_block(Cursor& cursor)
{
    one_call_block<cordic_sin_cos>(cursor, inputs().random);
}
void cordic_sequential_block(Cursor& cursor)
{
    one_call_block<cordic_sin_cos>(cursor, inputs().sequential);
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

// The C library's one call for both, sincos or sincosf, over `table`.
template <class Real, void (*SinCos)(Real, Real*, Real*)>
void library_sincos(Cursor& cursor, const std::vector<Real>& table)
{
    const Real* radians = table.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        Real s;
        Real c;
        SinCos(radians[i++ & table_mask], &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    cursor.index = i;
}

void sincos_random_block(Cursor& cursor)
{
    library_sincos<double, sincos>(cursor, inputs().random_radians);
}
void sincosf_random_block(Cursor& cursor)
{
    library_sincos<float, sincosf>(cursor, inputs().random_radians_float);
}

constexpr Workload loop_overhead{calls_per_block, loop_overhead_block};
constexpr Workload cordic_random{calls_per_block, cordic_random_block};
constexpr Workload cordic_sequential{calls_per_block, cordic_sequential_block};
constexpr Workload sin_cos_random{calls_per_block, sin_cos_random_block};
constexpr Workload sin_cos_sequential{calls_per_block, sin_cos_sequential_block};
constexpr Workload sincos_random{calls_per_block, sincos_random_block};
constexpr Workload sinf_cosf_random{calls_per_block, sinf_cosf_random_block};
constexpr Workload sincosf_random{calls_per_block, sincosf_random_block};

void one_call(benchmark::State& state, const Workload& w)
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
CORDIC_BENCHMARK(one_call, sincosf_random, sincosf_random);

// The targets are the bench's speed goals, set out with their reasons in
// docs/performance.md.
constexpr RatioPair ratios[] = {
    {"cordic_vs_sin_cos_random", "cordic_sin_cos / (sin + cos), random angles", cordic_random, sin_cos_random, 0.36,
     "goal for one call on AVX-512", 0, nullptr, false},
    {"cordic_random_vs_sequential", "cordic_sin_cos, random / sequential angles", cordic_random, cordic_sequential,
     1.15, "goal of the branch-free steps: no cost for random angles", 0, nullptr, false},
    {"cordic_vs_sincos_random", "cordic_sin_cos / sincos, random angles", cordic_random, sincos_random, 0, nullptr, 0,
     nullptr, false},
    {"cordic_vs_sincosf_random", "cordic_sin_cos / sincosf, random angles", cordic_random, sincosf_random, 0, nullptr,
     0, nullptr, false},
    {"cordic_vs_sinf_cosf_random", "cordic_sin_cos / (sinf + cosf), random angles", cordic_random, sinf_cosf_random, 0,
     nullptr, 0, nullptr, false},
    {"cordic_vs_sin_cos_sequential", "cordic_sin_cos / (sin + cos), sequential angles", cordic_sequential,
     sin_cos_sequential, 0, nullptr, 0, nullptr, false},
};
CORDIC_RATIOS(ratios);

}  // namespace
