// cordic-crosscheck: the headline ratios of cordic-benchmarks taken a second,
// independent way, to show how far the harness itself moves them.  Nothing
// of that harness is shared: no Google Benchmark, other inputs (another
// seed and generator), other batch lengths (4,096 angles a call),
// results folded into a running checksum instead of kept through the
// library's barriers, and each round's time the least of several blocks
// rather than their sum.  What is shared is what is measured: the engine,
// the hexagon routines and libmvec's loops (vector_libm.cpp).
//
// Usage: cordic-crosscheck [ROUNDS]   (31 unless given; pin it with taskset)
// Prints one line a ratio: median [lowest, highest] over the rounds, then
// A's and B's median time per item in ns.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "benchmarks/vector_libm.h"
#include "cordic/cordic.h"
#include "form_table.h"
#include "hexagon/hexagon.h"

namespace {

// Each block works on the next `length` of `pool` random angles, so that
// no block repeats the one before it: a branch predictor would learn a short
// table by heart, and the library's branches on the argument's range would
// then cost less than on fresh angles.
constexpr size_t length = 4096;
constexpr size_t pool = 65536;
constexpr double radians_per_unit = 3.14159265358979323846 / 32768.0;

struct Data {
    std::vector<uint16_t> angles;
    std::vector<double> radians;
    std::vector<int16_t> sines, cosines;
    std::vector<double> real_sines, real_cosines;
    std::vector<uint32_t> table;  // the engine's results for every angle
};

Data& data()
{
    static Data d = [] {
        Data t;
        std::minstd_rand generator(4242);
        for (size_t k = 0; k < pool; ++k) {
            t.angles.push_back(static_cast<uint16_t>(generator() & 0xFFFF));
            t.radians.push_back(t.angles.back() * radians_per_unit);
        }
        t.sines.resize(length);
        t.cosines.resize(length);
        t.real_sines.resize(length);
        t.real_cosines.resize(length);
        std::vector<uint16_t> every(65536);
        for (uint32_t a = 0; a < 65536; ++a) every[a] = static_cast<uint16_t>(a);
        std::vector<int16_t> s(65536), c(65536);
        cordic_sin_cos_many(every.data(), s.data(), c.data(), every.size());
        for (uint32_t a = 0; a < 65536; ++a)
            t.table.push_back(static_cast<uint16_t>(s[a]) | static_cast<uint32_t>(static_cast<uint16_t>(c[a])) << 16);
        return t;
    }();
    return d;
}

// Folded into by every workload and printed at the end, so that no result
// can be dropped.
uint64_t checksum = 0;

// Where the next block starts in the pool, moved on by every block.
size_t next_block = 0;

size_t take_block()
{
    const size_t first = next_block;
    next_block = (next_block + length) % pool;
    return first;
}

void engine_calls()
{
    uint32_t sum = 0;
    const uint16_t* angles = data().angles.data() + take_block();
    for (size_t k = 0; k < length; ++k) {
        const uint16_t a = angles[k];
        int16_t s, c;
        cordic_sin_cos(a, s, c);
        sum += static_cast<uint16_t>(s) ^ static_cast<uint32_t>(static_cast<uint16_t>(c)) << 16;
    }
    checksum += sum;
}

// volatile keeps the two calls from being merged into one sincos.
void library_calls()
{
    double sum = 0;
    const double* radians = data().radians.data() + take_block();
    for (size_t k = 0; k < length; ++k) {
        const double r = radians[k];
        volatile double again = r;
        sum += std::sin(r) + std::cos(again);
    }
    checksum += static_cast<uint64_t>(sum);
}

void engine_batch()
{
    Data& d = data();
    cordic_sin_cos_many(d.angles.data() + take_block(), d.sines.data(), d.cosines.data(), length);
    checksum += static_cast<uint16_t>(d.sines[length / 2]);
}

template <void (*SinCos)(const double*, double*, double*, size_t)>
void libmvec_batch()
{
    Data& d = data();
    SinCos(d.radians.data() + take_block(), d.real_sines.data(), d.real_cosines.data(), length);
    checksum += static_cast<uint64_t>(d.real_sines[length / 2] * 1000);
}

void table_batch()
{
    Data& d = data();
    const uint16_t* angles = d.angles.data() + take_block();
    for (size_t k = 0; k < length; ++k) {
        const uint32_t entry = d.table[angles[k]];
        d.sines[k] = static_cast<int16_t>(entry);
        d.cosines[k] = static_cast<int16_t>(entry >> 16);
    }
    checksum += static_cast<uint16_t>(d.cosines[length / 3]);
}

template <HexagonRoutine Routine>
void hexagons()
{
    const Data& d = data();
    for (size_t k = 0; k < length / 4; ++k) {
        // The timing screen's arguments, moved a little so that none is a
        // constant the compiler could fold.
        const auto wobble = static_cast<int16_t>(d.angles[k] & 3);
        Routine(320, static_cast<int16_t>(240 + wobble), 400, 305);
        checksum += static_cast<uint16_t>(hexagon_vertices[3].x);
    }
}

// The least time of `blocks` runs of the workload, in seconds.
double least_time(void (*workload)(), int blocks)
{
    double least = 1e30;
    for (int b = 0; b < blocks; ++b) {
        const auto start = std::chrono::steady_clock::now();
        workload();
        least = std::min(least, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return least;
}

struct Pair {
    const char* what;
    void (*a)();
    void (*b)();
    double items_a, items_b;  // per run of the workload
};

void compare(const Pair& pair, int rounds)
{
    std::vector<double> ratios, a_ns, b_ns;
    for (int r = 0; r < rounds; ++r) {
        // A first in even rounds, B first in odd ones.
        double a, b;
        if (r % 2 == 0) {
            a = least_time(pair.a, 8);
            b = least_time(pair.b, 8);
        } else {
            b = least_time(pair.b, 8);
            a = least_time(pair.a, 8);
        }
        ratios.push_back((a / pair.items_a) / (b / pair.items_b));
        a_ns.push_back(a / pair.items_a * 1e9);
        b_ns.push_back(b / pair.items_b * 1e9);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::sort(ratios.begin(), ratios.end());
    std::printf("  %-52s %6.3f [%6.3f, %6.3f] %8.2f %8.2f\n", pair.what, ratios[ratios.size() / 2], ratios.front(),
                ratios.back(), median(a_ns), median(b_ns));
}

}  // namespace

int main(int argc, char** argv)
{
    cordic_init();
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 31;
    if (argc > 2 || rounds < 1) {
        std::fprintf(stderr, "usage: cordic-crosscheck [ROUNDS]\n");
        return 2;
    }
    const double n = length;
    const Pair pairs[] = {
        {"cordic_sin_cos / (sin + cos), random angles", engine_calls, library_calls, n, n},
        {"hexagon_cordic / hexagon_float", hexagons<hexagon_cordic>, hexagons<hexagon_float>, n / 4, n / 4},
        {"cordic_sin_cos_many / libmvec sin + cos, widest", engine_batch, libmvec_batch<vector_sin_cos>, n, n},
        {"cordic_sin_cos_many / libmvec sin + cos, AVX2", engine_batch, libmvec_batch<vector_sin_cos_avx2>, n, n},
        {"cordic_sin_cos_many / table of its results, random", engine_batch, table_batch, n, n},
    };
    std::printf("cordic-crosscheck: engine form %s, batch form %s, libmvec %s; %d rounds\n", cordic_sin_cos_form(),
                cordic_sin_cos_many_form(), vector_libm_form(), rounds);
    for (const Pair& pair : pairs) {
        if (pair.b == libmvec_batch<vector_sin_cos_avx2> && !vector_libm_has_avx2()) continue;
        compare(pair, rounds);
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(checksum));
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
