/* Writes the first quadrant of the engine's own results as an assembler
 * file, for firmware/table.c: for each folded angle r = 0 to 16384 the pair
 * (x, y) that the rotation ends with, so that the sine and cosine of any
 * angle are one read and the engine's unfold.  Built for the host and run by
 * scripts/targets.sh, which passes the output file; the results come from
 * cordic_sin_cos itself (the portable form), so the table holds exactly what
 * the engine computes.
 *
 * It also prints how many of the 65,536 angles a table of the sines alone
 * (16,385 values, the cosine read as the sine of the other end of the
 * quadrant) would get wrong: the rotation's two results are not mirror
 * images of each other, which is why the table keeps both. */
#include <stdio.h>
#include <stdlib.h>

#include "cordic.h"

/* The folded angles 0 to a quarter turn, CORDIC_ONE. */
#define ENTRIES (CORDIC_ONE + 1)
/* The angles of a turn. */
#define ANGLES (1L << CORDIC_ANGLE_BITS)

int main(int argc, char** argv)
{
    static int16_t x[ENTRIES];
    static int16_t y[ENTRIES];
    FILE* file;
    long r;
    long wrong = 0;
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.S\n", argv[0]);
        return 2;
    }
    for (r = 0; r < ENTRIES; ++r) {
        int16_t sine;
        int16_t cosine;
        cordic_sin_cos((uint16_t)r, &sine, &cosine);
        /* r = 16384 is the angle 16384 itself, in the second quadrant, whose
         * cosine the unfold negates: the table keeps the rotation's x. */
        x[r] = (int16_t)(r == CORDIC_ONE ? -cosine : cosine);
        y[r] = sine;
    }
    for (r = 0; r < ANGLES; ++r) {
        const long quadrant = r >> (CORDIC_ANGLE_BITS - 2);
        const long low = r & (CORDIC_ONE - 1);
        const long folded = (quadrant & 1) ? CORDIC_ONE - low : low;
        if (x[folded] != y[CORDIC_ONE - folded]) ++wrong;
    }
    printf("a table of the sines alone: %ld of %ld angles would differ\n", wrong, ANGLES);
    file = fopen(argv[1], "w");
    if (!file) {
        perror(argv[1]);
        return 1;
    }
    fprintf(file, "/* Written by firmware/table_make.c: (x, y) for r = 0 to %d. */\n", CORDIC_ONE);
    fprintf(file,
            "#if defined(__AVR__)\n    .section .progmem.data,\"a\",@progbits\n#else\n"
            "    .section .rodata,\"a\",@progbits\n#endif\n");
    fprintf(file, "    .balign 4\n    .global cordic_table_pairs\n    .type cordic_table_pairs, @object\n");
    fprintf(file, "    .size cordic_table_pairs, %d\ncordic_table_pairs:\n", ENTRIES * 4);
    for (r = 0; r < ENTRIES; ++r) fprintf(file, "    .2byte %d, %d\n", x[r], y[r]);
    if (fclose(file) != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
