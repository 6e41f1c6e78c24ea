// The report as a readable table, for a terminal: the heading, the import
// beside the engine when there is one, the engine's figures, the histogram,
// the invariants, the library check, the step sweep, the trace and the
// verdict.
#pragma once

class Output;
struct Report;

void table_print(const Report& report, Output& out);
