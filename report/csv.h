// The report's per-angle CSV.  One row per angle, every column named with
// its unit: the angle (angle units and degrees), the engine's sine and cosine
// (units of 1/16384), the reference values (fractions of 1) and the errors
// (units of 1/16384).  With an import, one row per angle given: the imported
// values, the engine's, the reference, both errors and whether the two
// differ (0 or 1).
#pragma once

class Output;
struct Report;

void csv_write(const Report& report, Output& out);
