// libmvec's vector sine and cosine as the batch benchmarks call them
// (vector_libm.h): the loops GCC vectorises into libmvec's calls, at its
// widest width where the processor has AVX2 and FMA.
#include "benchmarks/vector_libm.h"

#include <cmath>

namespace {

// The two loops, inlined into each caller so that each is vectorised for
// its caller's instruction set.
template <class Real>
__attribute__((always_inline)) inline void sin_cos_loops(const Real* radians, Real* sines, Real* cosines,
                                                         std::size_t count)
{
#pragma omp simd
    for (std::size_t k = 0; k < count; ++k) sines[k] = std::sin(radians[k]);
#pragma omp simd
    for (std::size_t k = 0; k < count; ++k) cosines[k] = std::cos(radians[k]);
}

#if defined(__x86_64__)
#define CORDIC_VECTOR_TARGET __attribute__((target("avx2,fma")))
#else
#define CORDIC_VECTOR_TARGET
#endif

template <class Real>
CORDIC_VECTOR_TARGET void sin_cos_wide(const Real* radians, Real* sines, Real* cosines, std::size_t count)
{
    sin_cos_loops(radians, sines, cosines, count);
}

template <class Real>
void sin_cos_narrow(const Real* radians, Real* sines, Real* cosines, std::size_t count)
{
    sin_cos_loops(radians, sines, cosines, count);
}

bool wide()
{
#if defined(__x86_64__)
    static const bool has_avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return has_avx2;
#else
    return false;
#endif
}

}  // namespace

void vector_sin_cos(const double* radians, double* sines, double* cosines, std::size_t count)
{
    if (wide())
        sin_cos_wide(radians, sines, cosines, count);
    else
        sin_cos_narrow(radians, sines, cosines, count);
}

void vector_sin_cos_baseline(const double* radians, double* sines, double* cosines, std::size_t count)
{
    sin_cos_narrow(radians, sines, cosines, count);
}

void vector_sinf_cosf(const float* radians, float* sines, float* cosines, std::size_t count)
{
    if (wide())
        sin_cos_wide(radians, sines, cosines, count);
    else
        sin_cos_narrow(radians, sines, cosines, count);
}

const char* vector_libm_form()
{
    return wide() ? "avx2" : "baseline";
}
