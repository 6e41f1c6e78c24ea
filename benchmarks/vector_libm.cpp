// libmvec's vector sine and cosine as the batch benchmarks call them
// (vector_libm.h): the loops GCC vectorises into libmvec's calls, at each
// width the processor has.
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

template <class Real>
void sin_cos_narrow(const Real* radians, Real* sines, Real* cosines, std::size_t count)
{
    sin_cos_loops(radians, sines, cosines, count);
}

#if defined(__x86_64__)
// AVX2 with FMA: libmvec's routines of four doubles or eight floats a call.
template <class Real>
__attribute__((target("avx2,fma"))) void sin_cos_avx2(const Real* radians, Real* sines, Real* cosines,
                                                      std::size_t count)
{
    sin_cos_loops(radians, sines, cosines, count);
}

// AVX-512: eight doubles or sixteen floats a call.  GCC would otherwise keep
// to 256-bit vectors on an AVX-512 processor, and call the AVX2 routines.
template <class Real>
__attribute__((target("avx512f,prefer-vector-width=512"))) void sin_cos_avx512(const Real* radians, Real* sines,
                                                                               Real* cosines, std::size_t count)
{
    sin_cos_loops(radians, sines, cosines, count);
}
#endif

enum class Width { baseline, avx2, avx512 };

Width widest()
{
#if defined(__x86_64__)
    static const Width width = [] {
        __builtin_cpu_init();
        // The compiler's check of the AVX-512 set includes whether the
        // system saves the ZMM registers.
        if (__builtin_cpu_supports("avx512f")) return Width::avx512;
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Width::avx2;
        return Width::baseline;
    }();
    return width;
#else
    return Width::baseline;
#endif
}

template <class Real>
void sin_cos_widest(const Real* radians, Real* sines, Real* cosines, std::size_t count)
{
#if defined(__x86_64__)
    switch (widest()) {
        case Width::avx512:
            return sin_cos_avx512(radians, sines, cosines, count);
        case Width::avx2:
            return sin_cos_avx2(radians, sines, cosines, count);
        case Width::baseline:
            break;
    }
#endif
    sin_cos_narrow(radians, sines, cosines, count);
}

}  // namespace

void vector_sin_cos(const double* radians, double* sines, double* cosines, std::size_t count)
{
    sin_cos_widest(radians, sines, cosines, count);
}

bool vector_libm_has_avx2()
{
    return widest() != Width::baseline;
}

void vector_sin_cos_avx2(const double* radians, double* sines, double* cosines, std::size_t count)
{
#if defined(__x86_64__)
    sin_cos_avx2(radians, sines, cosines, count);
#else
    sin_cos_narrow(radians, sines, cosines, count);
#endif
}

void vector_sin_cos_baseline(const double* radians, double* sines, double* cosines, std::size_t count)
{
    sin_cos_narrow(radians, sines, cosines, count);
}

void vector_sinf_cosf(const float* radians, float* sines, float* cosines, std::size_t count)
{
    sin_cos_widest(radians, sines, cosines, count);
}

const char* vector_libm_form()
{
    switch (widest()) {
        case Width::avx512:
            return "avx512";
        case Width::avx2:
            return "avx2";
        case Width::baseline:
            break;
    }
    return "baseline";
}
