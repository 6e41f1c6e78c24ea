#include "app/prompts.h"
#include "app/screens.h"
#include "hexagon/hexagon.h"

namespace {

constexpr int iterations = 1000;

using HexagonRoutine = void (*)(int16_t, int16_t, int16_t, int16_t);

// Times `iterations` hexagons by `routine` about centre (320, 240) from
// start (400, 305).  The routine is called through a volatile pointer, so
// every one of the calls is made: the compiler can neither see into it nor
// merge or hoist the calls.
int16_t time_hexagons(HexagonRoutine routine)
{
    HexagonRoutine volatile call = routine;
    ClockReading start;
    ClockReading end;
    read_clock(start);
    for (int i = 0; i < iterations; ++i) call(320, 240, 400, 305);
    read_clock(end);
    return elapsed_hundredths(start, end);
}

int32_t hundredths_since_midnight(const ClockReading& t)
{
    return (t.hour * 3600 + t.minute * 60 + t.second) * 100 + t.hundredths;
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
    // The screen is not touched between the two readings of a measurement.
    const int16_t cordic_time = time_hexagons(hexagon_cordic);
    print_formatted("%d iterations, CORDIC sin/cos = %d hundSecs\n", iterations, cordic_time);
    const int16_t float_time = time_hexagons(hexagon_float);
    print_formatted("%d iterations, C's sin/cos = %d hundSecs\n", iterations, float_time);
    wait_for_any_key();
}
