// Menu choice 5, the timing: 1,000 fixed-point hexagons against 1,000
// floating-point ones on the time-of-day clock in hundredths of a second, then both
// again on the monotonic clock for a figure per call, and the clock
// arithmetic the screen uses.
#include <chrono>

#include "app/prompts.h"
#include "app/screens.h"
#include "hexagon/hexagon.h"

const TimedRoutine timing_rows[2] = {{"CORDIC", hexagon_cordic}, {"C's", hexagon_float}};

namespace {

constexpr int iterations = 1000;

// Times `iterations` hexagons by `routine` about centre (320, 240) from
// start (400, 305).  The routine is called through a volatile pointer, so
// every one of the calls is made: the compiler can neither see into it nor
// merge or hoist the calls.  A measurement that a stop (Ctrl-Z) fell into
// has the time stopped in it: it is made again.
int16_t time_hexagons(HexagonRoutine routine)
{
    HexagonRoutine volatile call = routine;
    for (;;) {
        const uint32_t stops = times_stopped();
        ClockReading start;
        ClockReading end;
        read_clock(start);
        for (int i = 0; i < iterations; ++i) call(320, 240, 400, 305);
        read_clock(end);
        if (times_stopped() == stops) return elapsed_hundredths(start, end);
    }
}

int32_t hundredths_since_midnight(const ClockReading& t)
{
    return (t.hour * 3600 + t.minute * 60 + t.second) * 100 + t.hundredths;
}

// How long the finer measurement runs, both routines together.
constexpr std::chrono::milliseconds per_call_budget{200};

struct PerCall {
    double cordic_ns;
    double float_ns;
};

// The same two workloads on the monotonic clock (nanosecond resolution),
// for a figure that the hundredths of a second cannot give: rounds of
// `iterations` calls of each routine in turn, each round timed on its own,
// until the two together have run for per_call_budget.  Taking turns gives
// both the same state of the machine; a clock reading per 1,000 calls costs
// next to nothing.  A stop in the middle starts the measurement afresh.
PerCall time_per_call()
{
    using clock = std::chrono::steady_clock;
    HexagonRoutine volatile cordic = timing_rows[0].routine;
    HexagonRoutine volatile library = timing_rows[1].routine;
    clock::duration cordic_time{};
    clock::duration float_time{};
    int64_t rounds = 0;
    uint32_t stops = times_stopped();
    while (cordic_time + float_time < per_call_budget) {
        if (times_stopped() != stops) {
            stops = times_stopped();
            cordic_time = float_time = clock::duration{};
            rounds = 0;
        }
        const clock::time_point start = clock::now();
        for (int i = 0; i < iterations; ++i) cordic(320, 240, 400, 305);
        const clock::time_point between = clock::now();
        for (int i = 0; i < iterations; ++i) library(320, 240, 400, 305);
        const clock::time_point end = clock::now();
        if (times_stopped() != stops) continue;
        cordic_time += between - start;
        float_time += end - between;
        ++rounds;
    }
    const double calls = static_cast<double>(rounds) * iterations;
    using nanoseconds = std::chrono::duration<double, std::nano>;
    return {nanoseconds(cordic_time).count() / calls, nanoseconds(float_time).count() / calls};
}

}  // namespace

int16_t elapsed_hundredths(const ClockReading& start, const ClockReading& end)
{
    return static_cast<int16_t>(hundredths_since_midnight(end) - hundredths_since_midnight(start));
}

void timing_comparison()
{
    move_cursor(25, 18);
    print_formatted("╔══════════════════════════╗");
    move_cursor(25, 19);
    print_formatted("║   Timing .............   ║");
    move_cursor(25, 20);
    print_formatted("╚══════════════════════════╝");
    move_cursor(1, 22);
    show_screen();  // the banner stands while the timing runs
    // The screen is not touched between the two readings of a measurement.
    for (const TimedRoutine& row : timing_rows) {
        const int16_t time = time_hexagons(row.routine);
        print_formatted("%d iterations, %s sin/cos = %d hundSecs\n", iterations, row.name, time);
    }
    show_screen();  // rows 22 and 23 stand while the finer measurement runs
    const PerCall per_call = time_per_call();
    print_formatted("per call: %s %.1f ns, %s %.1f ns", timing_rows[0].name, per_call.cordic_ns, timing_rows[1].name,
                    per_call.float_ns);
    wait_for_any_key();
}
