// The report's FFTW plans, made and destroyed through one lock for the
// whole program (FFTW's planner is not safe to call from two threads at
// once), with FFTW's threads started before the first plan: FFTW adds its
// threaded ways of planning to the planner it has then, and a planner made
// before them gives a threaded transform another plan, and other figures,
// than one made after.  A transform of one thread gets the same plan either
// way.
#pragma once

#include <fftw3.h>

// A real transform of n points from `in` to `out` (n / 2 + 1 bins) on
// `threads` of FFTW's threads, by FFTW_ESTIMATE: no trial runs, so the same
// plan from one run to the next.  Null if FFTW cannot plan it.
fftw_plan report_fftw_plan_r2c(int n, double* in, fftw_complex* out, int threads);

void report_fftw_destroy(fftw_plan plan);
