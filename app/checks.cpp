// Menu choices 1 and 2, the single-angle checks: an angle typed in whole
// degrees or in CORDIC units, compared with the math library, the two
// differences written beneath the menu.
#include "app/prompts.h"
#include "app/screens.h"
#include "measure/accuracy.h"

void check_degree_angle()
{
    move_cursor(25, 20);
    print_formatted("Enter angle, in degrees : ");
    const uint16_t degrees = read_unsigned();
    // The library gets the full angle; the engine gets it reduced to a turn.
    const Difference d = difference_from_library(degrees_to_angle(degrees), degrees_to_radians(degrees));
    move_cursor(18, 22);
    print_formatted("%u deg : dSin = %8.5f   dCos = %8.5f", degrees, d.sine, d.cosine);
    wait_for_any_key();
}

void check_cordic_angle()
{
    move_cursor(22, 20);
    print_formatted("Enter angle, in CORDIC units : ");
    const uint16_t units = read_unsigned();
    const Difference d = difference_from_library(units, cordic_units_to_radians(units));
    move_cursor(18, 22);
    print_formatted("%u CORDIC : dSin = %8.5f   dCos = %8.5f", units, d.sine, d.cosine);
    wait_for_any_key();
}
