// The report's FFTW plans, through one lock.
#include "report/fftw_plans.h"

#include <mutex>
#include <stdexcept>

namespace {

std::mutex& planner_lock()
{
    // Built on first use, which C++ makes thread-safe, so plans may be requested even during
    // static initialisation.
    static std::mutex lock;
    return lock;
}

// Called with the lock held.
void start_threads()
{
    static bool started = false;
    if (started) return;
    if (!fftw_init_threads()) throw std::runtime_error("FFTW's threads could not be started");
    started = true;
}

}  // namespace

fftw_plan report_fftw_plan_r2c(int n, double* in, fftw_complex* out, int threads)
{
    const std::lock_guard<std::mutex> hold(planner_lock());
    start_threads();
    // The thread count is a global setting of FFTW's planner, so it is set and put back to 1 under
    // the same lock as the planning.
    fftw_plan_with_nthreads(threads);
    const fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    fftw_plan_with_nthreads(1);
    return plan;
}

void report_fftw_destroy(fftw_plan plan)
{
    const std::lock_guard<std::mutex> hold(planner_lock());
    fftw_destroy_plan(plan);
}
