// The loops that a topic and the forms' file both time: one engine call an
// item, one batch call over 1,024 angles, one hexagon an item; each routine
// is a template argument, so that every form gets the same loop.
#pragma once

#include "benchmarks/harness.h"
#include "form_table.h"
#include "hexagon/hexagon.h"

// One call of `SinCos` per item over `table`, results kept.
template <CordicSinCos SinCos>
void one_call_block(Cursor& cursor, const std::vector<uint16_t>& table)
{
    const uint16_t* angles = table.data();
    uint32_t i = cursor.index;
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        int16_t s;
        int16_t c;
        SinCos(angles[i++ & table_mask], &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    cursor.index = i;
}

template <CordicSinCos SinCos>
void one_call_random_block(Cursor& cursor)
{
    one_call_block<SinCos>(cursor, inputs().random);
}

// Sixteen calls of `SinCosMany` over 1,024 random angles each.
template <CordicSinCosMany SinCosMany>
void many_block(Cursor& cursor)
{
    batches(cursor, [](uint32_t first, const BatchOutputs& out) {
        SinCosMany(inputs().random.data() + first, out.sines, out.cosines, batch_size);
    });
}

// One call per item on the timing screen's arguments, which the compiler
// must take as unknown on every call.
template <HexagonRoutine Routine>
void hexagon_block(Cursor&)
{
    for (uint32_t k = 0; k < calls_per_block; ++k) {
        int16_t cx = 320, cy = 240, sx = 400, sy = 305;
        benchmark::DoNotOptimize(cx);
        benchmark::DoNotOptimize(cy);
        benchmark::DoNotOptimize(sx);
        benchmark::DoNotOptimize(sy);
        Routine(cx, cy, sx, sy);
        benchmark::ClobberMemory();  // the vertex buffer is the result
    }
}

// hexagon_cordic as the timing screen calls it: its own topic and the
// forms' ratio against the portable turns both time it.
inline constexpr Workload hexagon_cordic_calls{calls_per_block, hexagon_block<hexagon_cordic>};
