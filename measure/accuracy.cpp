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

Difference difference_from_library(uint16_t angle, double radians)
{
    int16_t s;
    int16_t c;
    cordic_sin_cos(angle, s, c);
    const double one = cordic_tables.one;
    return {std::sin(radians) - s / one, std::cos(radians) - c / one};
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
    for (uint32_t u = first; u < first + count; ++u) {
        const auto angle = static_cast<uint16_t>(u);
        tally_error(tally, difference_from_library(angle, cordic_units_to_radians(angle)));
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
