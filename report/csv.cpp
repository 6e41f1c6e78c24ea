// The report's per-angle CSV (csv.h): the engine's results, or an import's
// beside the engine's, with the reference and the errors.
#include "report/csv.h"

#include "cordic/cordic.h"
#include "report/report.h"
#include "support/output.h"

namespace {

// With an import: one row per angle given, the imported values beside the
// engine's and the reference, both errors, and whether the two differ.
void write_import_csv(const Report& r, Output& out)
{
    out.print(
        "angle_units,degrees,imported_sine_units,imported_cosine_units,engine_sine_units,engine_cosine_units,"
        "reference_sine_fraction,reference_cosine_fraction,imported_error_sine_units,"
        "imported_error_cosine_units,engine_error_sine_units,engine_error_cosine_units,differs_from_engine\n");
    const Results& port = *r.import->results;
    for (uint32_t a = 0; a < angle_count && out.ok(); ++a) {
        if (!port.given[a]) continue;
        const int16_t ps = port.sine[a], pc = port.cosine[a];
        const int16_t es = r.engine.sine[a], ec = r.engine.cosine[a];
        const long double rs = r.reference.sine[a] * report_units_per_value,
                          rc = r.reference.cosine[a] * report_units_per_value;
        out.print("%u,%.6f,%d,%d,%d,%d,%.21Lg,%.21Lg,%.9Lf,%.9Lf,%.9Lf,%.9Lf,%d\n", a, report_degrees(a), ps, pc, es,
                  ec, r.reference.sine[a], r.reference.cosine[a], ps - rs, pc - rc, es - rs, ec - rc,
                  ps != es || pc != ec);
    }
}

}  // namespace

void csv_write(const Report& r, Output& out)
{
    if (r.import) {
        write_import_csv(r, out);
        return;
    }
    out.print(
        "angle_units,degrees,sine_units,cosine_units,reference_sine_fraction,reference_cosine_fraction,"
        "error_sine_units,error_cosine_units\n");
    for (uint32_t a = 0; a < angle_count && out.ok(); ++a) {
        const int16_t s = r.engine.sine[a];
        const int16_t c = r.engine.cosine[a];
        const long double rs = r.reference.sine[a];
        const long double rc = r.reference.cosine[a];
        out.print("%u,%.6f,%d,%d,%.21Lg,%.21Lg,%.9Lf,%.9Lf\n", a, report_degrees(a), s, c, rs, rc,
                  s - rs * report_units_per_value, c - rc * report_units_per_value);
    }
}
