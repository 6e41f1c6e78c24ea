#include "app/differences.h"

#include <cmath>

#include "console/console.h"
#include "cordic/cordic.h"

uint16_t degrees_to_angle(uint16_t degrees)
{
    // At most 65535 / 90 * 16384, about 11.9 million: well inside 32 bits.
    return static_cast<uint16_t>(static_cast<int32_t>(degrees / 90.0 * cordic_tables.one + 0.5));
}

Difference difference_from_library(uint16_t angle, double radians)
{
    int16_t s;
    int16_t c;
    cordic_sin_cos(angle, s, c);
    const double one = cordic_tables.one;
    return {std::sin(radians) - s / one, std::cos(radians) - c / one};
}

double cordic_units_to_radians(uint16_t units)
{
    return units / static_cast<double>(cordic_tables.one) * pi / 2.0;
}

void wait_for_any_key()
{
    move_cursor(24, 25);
    print_formatted("Press a key to continue ......");
    read_key();
}
