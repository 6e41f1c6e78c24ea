// The table of the engine's forms, one per instruction set, and their
// routines: for the engine's own files, its tests and the benchmarks; users
// of the engine need only <cordic/cordic.h>.
//
// Every form gives exactly the bits of the plain if/else steps for every
// angle.  On x86-64, cordic_init() takes the last form in table order that
// the processor runs, and cordic_sin_cos and cordic_sin_cos_many call it
// through a pointer (the portable form until then); elsewhere they run the
// portable form directly:
//   - portable: the branch-free steps of cordic.c in plain C99, on any
//     processor; the reference that the others are checked against;
//   - ssse3 (x86-64): one angle in one SSE register (x, y and the remaining
//     angle in 16-bit lanes), or many angles, one per 16-bit lane;
//   - avx2 (x86-64, many angles only): sixteen angles per AVX register;
//   - neon (AArch64, many angles only): eight angles per NEON register;
//   - avx512 (x86-64 with AVX-512 F, BW, VL, VBMI and VBMI2, and a system that
//     saves the ZMM and mask registers): one angle, its first five steps in
//     integer registers and a byte-select for each later step's swap and
//     shift, or thirty-two angles per ZMM register, the first steps taken by
//     the pattern of their directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <cordic/cordic.h>

using CordicSinCos = void (*)(uint16_t angle, int16_t* sine, int16_t* cosine);
using CordicSinCosMany = void (*)(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);

template <class Routine>
struct CordicForm {
    const char* name;
    bool (*available)();  // whether this processor can run it
    Routine run;
};

// All forms built for this target, in the order portable, ssse3, avx2, avx512 (the
// wider instruction sets later); the last available one is the one
// cordic_init chooses.  Which is faster is measured in docs/performance.md,
// not checked here.
std::span<const CordicForm<CordicSinCos>> cordic_sin_cos_forms();
std::span<const CordicForm<CordicSinCosMany>> cordic_sin_cos_many_forms();

// The names of the forms cordic_init chose ("portable" before it has run).
const char* cordic_sin_cos_form();
const char* cordic_sin_cos_many_form();

#if defined(__x86_64__) || defined(__aarch64__)
// The processor has SIMD forms: the portable form's own routines (cordic.c),
// and the pointers cordic_sin_cos and cordic_sin_cos_many call through,
// which cordic_init sets.  Elsewhere those two calls are the portable form.
#define CORDIC_CHOOSES_FORMS 1
extern "C" {
void cordic_sin_cos_portable(uint16_t angle, int16_t* sine, int16_t* cosine);
void cordic_sin_cos_many_portable(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);
extern CordicSinCos cordic_chosen_sin_cos;
extern CordicSinCosMany cordic_chosen_sin_cos_many;
}
#endif

#if defined(__aarch64__)
void cordic_sin_cos_many_neon(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);
#endif

#if defined(__x86_64__)
// The constants of the SIMD forms, laid out as their registers want them:
// constants of the library, built from cordic_tables' values when it is
// compiled.
struct alignas(32) CordicLaneTables {
    int16_t twice_arc_tan[cordic_steps][16];  // 2 * arc_tan[i] in every lane
    int16_t gain[16];                         // gain in every lane
    int16_t minus_gain[16];                   // -gain in every lane
    int16_t gain_then_zero[8];                // gain, 0, gain, 0, ...
    int16_t zero_then_gain[8];                // 0, gain, 0, gain, ...
};
extern const CordicLaneTables cordic_lane_tables;

void cordic_sin_cos_ssse3(uint16_t angle, int16_t* sine, int16_t* cosine);
void cordic_sin_cos_many_ssse3(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);
void cordic_sin_cos_many_avx2(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);
bool cordic_has_avx512();
void cordic_sin_cos_avx512(uint16_t angle, int16_t* sine, int16_t* cosine);
void cordic_sin_cos_many_avx512(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count);
#endif
