// The figures of the accuracy report, computed from the engine and the
// reference.
#pragma once

#include <array>
#include <cstdint>

#include "measure/accuracy.h"
#include "report/reference.h"

// Histogram bins of the signed error, in units of 1/16384 rounded to the
// nearest unit, from -histogram_reach to +histogram_reach; errors beyond
// fall in the end bins.
inline constexpr int histogram_reach = 16;

// One function (sine or cosine) over a run of angles.  Errors are the
// CORDIC value (over 16384) minus the reference.
struct FunctionFigures {
    double worst = 0;          // largest |error|
    uint16_t worst_angle = 0;  // where it first occurs, in CORDIC units
    double mean_abs = 0;
    double rms = 0;
    double snr_db = 0;   // signal (reference) power over error power
    uint32_t exact = 0;  // results equal to the reference rounded to 1/16384
    std::array<uint32_t, 2 * histogram_reach + 1> histogram{};
};

// Properties a user checks of a sine/cosine pair, over all 65,536 angles.
struct Invariants {
    double magnitude_min = 0;  // (s^2 + c^2) / 16384^2 - 1
    double magnitude_max = 0;
    double magnitude_mean = 0;
    uint32_t odd_sine = 0;     // angles where sin(-a) == -sin(a)
    uint32_t even_cosine = 0;  // cos(-a) == cos(a)
    uint32_t half_turn = 0;    // sin(a + 180) == -sin(a) and cos(a + 180) == -cos(a)
    uint32_t mirror = 0;       // sin(180 - a) == sin(a) and cos(180 - a) == -cos(a)
    uint32_t complement = 0;   // sin(90 - a) == cos(a)
    int complement_worst = 0;  // largest |sin(90 - a) - cos(a)|, in units
};

struct Analysis {
    int steps = 0;
    int16_t gain = 0;
    uint32_t first_angle = 0;
    uint32_t angles = 0;
    FunctionFigures sine;
    FunctionFigures cosine;
};

// `angles` angles from `first` of the rotation with `steps` steps from
// `gain` (the engine: 14 steps from 9949), against the reference.
Analysis analyse(const Reference& ref, int steps, int16_t gain, uint32_t first = 0, uint32_t angles = angle_count);

// The invariants of the 14-step engine.
Invariants check_invariants();

// How far the double-precision library, on the angle as the screens form
// it (u / 16384 * pi / 2 in double, so the rounding of the angle counts
// too), is from the reference: the largest absolute difference.
struct LibraryFigures {
    long double sine_worst;
    long double cosine_worst;
};
LibraryFigures library_against(const Reference& ref);

// Nanoseconds per call of the rotation with `steps` steps, over all angles
// (the fastest of a few rounds); `steps` 0 times the engine's own
// cordic_sin_cos.
double nanoseconds_per_call(int steps);
