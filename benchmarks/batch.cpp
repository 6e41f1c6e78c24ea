// Many angles a call: the batch engine cordic_sin_cos_many against glibc's
// vector sine and cosine (libmvec, at each width and in single precision),
// a plain loop of sin + cos, and a table of the engine's results, the peer
// that a program needing many 16-bit sines and cosines on a PC could take
// instead; with their ratios, those against libmvec over every layout.
#include <cmath>
#include <vector>

#include "benchmarks/vector_libm.h"
#include "benchmarks/workloads.h"
#include "cordic/cordic.h"

namespace {

using VectorSinCos = void (*)(const double*, double*, double*, size_t);

template <VectorSinCos SinCos>
void vector_sin_cos_block(Cursor& cursor)
{
    batches(cursor, [](uint32_t first, const BatchOutputs& out) {
        SinCos(inputs().random_radians.data() + first, out.real_sines, out.real_cosines, batch_size);
    });
}

void vector_sinf_cosf_block(Cursor& cursor)
{
    batches(cursor, [](uint32_t first, const BatchOutputs& out) {
        vector_sinf_cosf(inputs().random_radians_float.data() + first, out.float_sines, out.float_cosines, batch_size);
    });
}

// A plain loop of std::sin and std::cos over the same arrays.
void sin_cos_loop_block(Cursor& cursor)
{
    batches(cursor, [](uint32_t first, const BatchOutputs& out) {
        const double* radians = inputs().random_radians.data() + first;
        for (uint32_t k = 0; k < batch_size; ++k) {
            double r = radians[k];
            out.real_sines[k] = std::sin(r);
            benchmark::DoNotOptimize(r);
            out.real_cosines[k] = std::cos(r);
        }
    });
}

// ------------------------------------------------------------ the table

// The engine's results for all 65,536 angles, one 32-bit entry an angle:
// the sine in the low 16 bits, the cosine in the high 16 (256 KB).
const std::vector<uint32_t>& sin_cos_table()
{
    static const std::vector<uint32_t> table = [] {
        std::vector<uint16_t> angles(table_size);
        std::vector<int16_t> sines(table_size);
        std::vector<int16_t> cosines(table_size);
        for (uint32_t a = 0; a < table_size; ++a) angles[a] = static_cast<uint16_t>(a);
        cordic_sin_cos_many(angles.data(), sines.data(), cosines.data(), table_size);
        std::vector<uint32_t> entries(table_size);
        for (uint32_t a = 0; a < table_size; ++a)
            entries[a] = static_cast<uint16_t>(sines[a]) | static_cast<uint32_t>(static_cast<uint16_t>(cosines[a]))
                                                               << 16;
        return entries;
    }();
    return table;
}

// cordic_sin_cos_many's results by looking each angle up: per angle one
// load of the angle, one of its entry (from L2: the table is eight times
// the L1 data cache) and two 16-bit stores, with no arithmetic but the
// split of the entry.
void table_sin_cos_many(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    const uint32_t* table = sin_cos_table().data();
    for (size_t k = 0; k < count; ++k) {
        const uint32_t entry = table[angles[k]];
        sines[k] = static_cast<int16_t>(static_cast<uint16_t>(entry));
        cosines[k] = static_cast<int16_t>(static_cast<uint16_t>(entry >> 16));
    }
}

// Whether the table gives the engine's bits on every angle: checked once,
// when a table benchmark first runs (not at start-up, where every run of the
// program, --help included, would pay for it).
bool table_is_the_engine()
{
    static const bool is_the_engine = [] {
        for (uint32_t a = 0; a < table_size; ++a) {
            const auto angle = static_cast<uint16_t>(a);
            int16_t s, c, table_s, table_c;
            cordic_sin_cos(angle, s, c);
            table_sin_cos_many(&angle, &table_s, &table_c, 1);
            if (s != table_s || c != table_c) return false;
        }
        return true;
    }();
    return is_the_engine;
}

void table_block(Cursor& cursor)
{
    batches(cursor, [](uint32_t first, const BatchOutputs& out) {
        table_sin_cos_many(inputs().random.data() + first, out.sines, out.cosines, batch_size);
    });
}

// The table on the angles 0, 1, 2, ...: sixteen entries a cache line, so
// nearly every lookup hits in L1.  (Timed in layout 0 only, where `first`
// is the plain index.)
void table_sequential_block(Cursor& cursor)
{
    batches(cursor, [](uint32_t first, const BatchOutputs& out) {
        table_sin_cos_many(inputs().sequential.data() + first, out.sines, out.cosines, batch_size);
    });
}

constexpr Workload cordic_many{batch_block_items, many_block<cordic_sin_cos_many>};
constexpr Workload vector_sin_cos_batches{batch_block_items, vector_sin_cos_block<vector_sin_cos>};
constexpr Workload vector_sin_cos_avx2_batches{batch_block_items, vector_sin_cos_block<vector_sin_cos_avx2>};
constexpr Workload vector_sin_cos_baseline_batches{batch_block_items, vector_sin_cos_block<vector_sin_cos_baseline>};
constexpr Workload vector_sinf_cosf_batches{batch_block_items, vector_sinf_cosf_block};
constexpr Workload sin_cos_loop{batch_block_items, sin_cos_loop_block};
constexpr Workload table_lookups{batch_block_items, table_block};
constexpr Workload table_sequential_lookups{batch_block_items, table_sequential_block};

void batch(benchmark::State& state, const Workload& w)
{
    time_blocks(state, w);
}

// A workload that cannot run here is reported as skipped, with the reason:
// a width of libmvec this processor lacks, or a table that differs from the
// engine.
void batch(benchmark::State& state, const Workload& w, bool (*runs_here)(), const char* why_not)
{
    if (!runs_here()) {
        state.SkipWithError(why_not);
        return;
    }
    time_blocks(state, w);
}

CORDIC_BENCHMARK(batch, cordic_many, cordic_many);
CORDIC_BENCHMARK(batch, vector_sin_cos, vector_sin_cos_batches);
CORDIC_BENCHMARK(batch, vector_sin_cos_avx2, vector_sin_cos_avx2_batches, vector_libm_has_avx2,
                 "this processor has no AVX2");
CORDIC_BENCHMARK(batch, vector_sin_cos_baseline, vector_sin_cos_baseline_batches);
CORDIC_BENCHMARK(batch, vector_sinf_cosf, vector_sinf_cosf_batches);
CORDIC_BENCHMARK(batch, sin_cos_loop, sin_cos_loop);
CORDIC_BENCHMARK(batch, table, table_lookups, table_is_the_engine, "the table differs from the engine");
CORDIC_BENCHMARK(batch, table_sequential, table_sequential_lookups, table_is_the_engine,
                 "the table differs from the engine");

constexpr RatioPair ratios[] = {
    {"cordic_many_vs_vector_sin_cos", "cordic_sin_cos_many / libmvec sin + cos, widest", cordic_many,
     vector_sin_cos_batches, 0.30, "goal for the batch engine", 1.0, "goal for the batch engine, ns per angle", true},
    {"cordic_many_vs_vector_sin_cos_avx2", "cordic_sin_cos_many / libmvec sin + cos, AVX2", cordic_many,
     vector_sin_cos_avx2_batches, 0.20, "goal for the batch engine on AVX-512", 0, nullptr, true, vector_libm_has_avx2},
    {"cordic_many_vs_vector_sin_cos_baseline", "cordic_sin_cos_many / libmvec sin + cos, SSE2", cordic_many,
     vector_sin_cos_baseline_batches, 0, nullptr, 0, nullptr, true},
    {"cordic_many_vs_table", "cordic_sin_cos_many / table of its results, random", cordic_many, table_lookups, 1.0,
     "goal for the batch engine: no slower than looking its results up", 0, nullptr, false},
    {"cordic_many_vs_table_sequential", "cordic_sin_cos_many / table of its results, in order", cordic_many,
     table_sequential_lookups, 0, nullptr, 0, nullptr, false},
    {"cordic_many_vs_sin_cos_loop", "cordic_sin_cos_many / loop of sin + cos", cordic_many, sin_cos_loop, 0, nullptr, 0,
     nullptr, false},
    {"cordic_many_vs_vector_sinf_cosf", "cordic_sin_cos_many / libmvec sinf + cosf, widest", cordic_many,
     vector_sinf_cosf_batches, 0, nullptr, 0, nullptr, true},
};
CORDIC_RATIOS(ratios);

}  // namespace
