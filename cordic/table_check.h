// The check cordic_init makes of the published tables: the same values
// derived again in floating point, as the bench has always built them, and
// compared with the constants in <cordic/cordic.h>.  Separate from
// cordic_init so that the engine's tests can hand it a wrong table.
#pragma once

#include <cordic/cordic.h>

// CORDIC_ONE over the magnification of `steps` steps, plus 0.5 (truncated,
// it is the rounded gain), in double precision.
double cordic_derived_gain(int steps);

// The constants and the arctangent table derived in double precision:
// arc_tan[i] = atan(2^-i) / (pi / 2) * one + 0.5, truncated; gain =
// cordic_derived_gain(CORDIC_STEPS), truncated.
CordicTables cordic_derived_tables();

// Compares `derived` with cordic_tables; on the first value that differs it
// writes to standard error which value, what was derived and what the
// constant says, and aborts the program.
void cordic_check_tables(const CordicTables& derived);

// The same for `gain` (cordic_gain, or a wrong one in a test) on 0 to
// CORDIC_STEPS steps, against cordic_derived_gain.
void cordic_check_gains(int16_t (*gain)(int steps));
