// The forms of the engine and of the hexagon, each called directly rather
// than through the choice cordic_init made; a form this processor lacks is
// reported as skipped.
#include "benchmarks/workloads.h"
#include "hexagon/turns.h"

namespace {

constexpr Workload cordic_portable{calls_per_block, one_call_random_block<cordic_sin_cos_portable>};
constexpr Workload cordic_many_portable{batch_block_items, many_block<cordic_sin_cos_many_portable>};
constexpr Workload hexagon_cordic_portable_calls{calls_per_block, hexagon_block<hexagon_cordic_portable>};
#if defined(__x86_64__)
constexpr Workload cordic_ssse3{calls_per_block, one_call_random_block<cordic_sin_cos_ssse3>};
constexpr Workload cordic_many_ssse3{batch_block_items, many_block<cordic_sin_cos_many_ssse3>};
constexpr Workload cordic_many_avx2{batch_block_items, many_block<cordic_sin_cos_many_avx2>};
constexpr Workload cordic_avx512{calls_per_block, one_call_random_block<cordic_sin_cos_avx512>};
constexpr Workload cordic_many_avx512{batch_block_items, many_block<cordic_sin_cos_many_avx512>};
constexpr Workload hexagon_cordic_sse2_calls{calls_per_block, hexagon_block<hexagon_cordic_sse2>};
constexpr Workload hexagon_cordic_avx512_calls{calls_per_block, hexagon_block<hexagon_cordic_avx512>};
#endif

void form(benchmark::State& state, bool available, const Workload& w)
{
    time_form(state, available, w);
}

// form_table.h lists the engine's forms in this order, which gives the place of
// each one's availability check.
CORDIC_BENCHMARK(form, one_call_portable, true, cordic_portable);
CORDIC_BENCHMARK(form, many_portable, true, cordic_many_portable);
CORDIC_BENCHMARK(form, hexagon_portable, true, hexagon_cordic_portable_calls);
#if defined(__x86_64__)
CORDIC_BENCHMARK(form, one_call_ssse3, cordic_sin_cos_forms()[1].available(), cordic_ssse3);
CORDIC_BENCHMARK(form, many_ssse3, cordic_sin_cos_many_forms()[1].available(), cordic_many_ssse3);
CORDIC_BENCHMARK(form, many_avx2, cordic_sin_cos_many_forms()[2].available(), cordic_many_avx2);
CORDIC_BENCHMARK(form, one_call_avx512, cordic_sin_cos_forms()[2].available(), cordic_avx512);
CORDIC_BENCHMARK(form, many_avx512, cordic_sin_cos_many_forms()[3].available(), cordic_many_avx512);
CORDIC_BENCHMARK(form, hexagon_sse2, true, hexagon_cordic_sse2_calls);
CORDIC_BENCHMARK(form, hexagon_avx512, hexagon_has_avx512_turn(), hexagon_cordic_avx512_calls);
#endif

// Whether each form pays: the hexagon built for this processor against the
// plain turns, and each AVX-512 form against the one before it.
constexpr RatioPair ratios[] = {
    {"hexagon_cordic_vs_portable", "hexagon_cordic / hexagon_cordic_portable", hexagon_cordic_calls,
     hexagon_cordic_portable_calls, 0, nullptr, 0, nullptr, false},
#if defined(__x86_64__)
    {"one_call_avx512_vs_ssse3", "cordic_sin_cos, avx512 / ssse3 form", cordic_avx512, cordic_ssse3, 0, nullptr, 0,
     nullptr, false, cordic_has_avx512},
    {"many_avx512_vs_avx2", "cordic_sin_cos_many, avx512 / avx2 form", cordic_many_avx512, cordic_many_avx2, 0, nullptr,
     0, nullptr, false, cordic_has_avx512},
    {"hexagon_avx512_vs_sse2", "hexagon_cordic, avx512 / sse2 form", hexagon_cordic_avx512_calls,
     hexagon_cordic_sse2_calls, 0, nullptr, 0, nullptr, false, hexagon_has_avx512_turn},
#endif
};
CORDIC_RATIOS(ratios);

}  // namespace
