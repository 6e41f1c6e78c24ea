// The engine against the math library in double precision (accuracy.h):
// the angle conversions, one angle's differences and the first-quadrant
// tally, in blocks of the batch engine.
#include "measure/accuracy.h"

#include <cmath>

#include "cordic/cordic.h"

uint16_t degrees_to_angle(uint16_t degrees)
{
    // At most 65535 / 90 * 16384, about 11.9 million: well inside 32 bits.
    return static_cast<uint16_t>(static_cast<int32_t>(degrees / 90.0 * cordic_tables.one + 0.5));
}

double degrees_to_radians(uint16_t degrees)
{
    return degrees / 180.0 * pi;
}

double cordic_units_to_radians(uint16_t units)
{
    return units / static_cast<double>(cordic_tables.one) * pi / 2.0;
}

namespace {

// The library's values of `radians` minus the engine's results s and c.
Difference library_minus(int16_t s, int16_t c, double radians)
{
    const double one = cordic_tables.one;
    return {std::sin(radians) - s / one, std::cos(radians) - c / one};
}

}  // namespace

Difference difference_from_library(uint16_t angle, double radians)
{
    int16_t s;
    int16_t c;
    cordic_sin_cos(angle, s, c);
    return library_minus(s, c, radians);
}

void tally_error(ErrorTally& tally, const Difference& difference)
{
    const double es = std::fabs(difference.sine);
    const double ec = std::fabs(difference.cosine);
    if (es > tally.worst) tally.worst = es;
    if (ec > tally.worst) tally.worst = ec;
    tally.total = es + ec + tally.total;
}

void tally_first_quadrant(ErrorTally& tally, uint32_t first, uint32_t count)
{
    // The engine's results for up to a block of angles from one call of the
    // batch engine, then the comparisons one angle after the other.
    uint16_t angles[statistics_block];
    int16_t sines[statistics_block];
    int16_t cosines[statistics_block];
    for (uint32_t done = 0; done < count;) {
        const uint32_t block = count - done < statistics_block ? count - done : statistics_block;
        for (uint32_t k = 0; k < block; ++k) angles[k] = static_cast<uint16_t>(first + done + k);
        cordic_sin_cos_many(angles, sines, cosines, block);
        for (uint32_t k = 0; k < block; ++k)
            tally_error(tally, library_minus(sines[k], cosines[k], cordic_units_to_radians(angles[k])));
        done += block;
    }
}

double first_quadrant_average(const ErrorTally& tally)
{
    return 0.5 * tally.total / first_quadrant_angles;
}

FirstQuadrantFigures first_quadrant_figures()
{
    ErrorTally tally;
    tally_first_quadrant(tally, 0, first_quadrant_angles);
    return {tally.worst, first_quadrant_average(tally)};
}
