// glibc's vector sine and cosine (libmvec) over arrays, the batch engine's
// rivals: loops that GCC turns into calls of libmvec's routines.  Built in
// their own file with -O3 -ffast-math -fopenmp-simd, the flags that let the
// compiler use them.
#pragma once

#include <cstddef>

// sines[k] = sin(radians[k]) and cosines[k] = cos(radians[k]) for k below
// `count`, as two loops (libmvec has no vector sincos that a loop reaches),
// through libmvec's widest routines for this processor: AVX-512, eight
// doubles a call, where it has them, else AVX2 with FMA, four doubles.
void vector_sin_cos(const double* radians, double* sines, double* cosines, std::size_t count);

// The same loops through the AVX2 routines, where vector_libm_has_avx2().
bool vector_libm_has_avx2();
void vector_sin_cos_avx2(const double* radians, double* sines, double* cosines, std::size_t count);

// The same loops as the three flags alone build them, for any x86-64: SSE2,
// two doubles a call.
void vector_sin_cos_baseline(const double* radians, double* sines, double* cosines, std::size_t count);

// vector_sin_cos in single precision, at the widest width.
void vector_sinf_cosf(const float* radians, float* sines, float* cosines, std::size_t count);

// Which of libmvec's routines vector_sin_cos calls: "avx512", "avx2" or
// "baseline".
const char* vector_libm_form();
