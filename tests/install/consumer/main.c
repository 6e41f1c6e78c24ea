/* A C99 program of another project that uses the installed engine: before
 * cordic_init (the tables are constants), after it, and through the batch
 * call.  Prints 45 degrees and exits 0 when every result is right. */
#include <cordic/cordic.h>
#include <stdio.h>

int main(void)
{
    const uint16_t angles[3] = {8192, 0, 16384};
    const int16_t sines_expected[3] = {11586, -1, 16383};
    const int16_t cosines_expected[3] = {11585, 16388, -4};
    int16_t sines[3];
    int16_t cosines[3];
    int16_t before_sine = 0;
    int16_t before_cosine = 0;
    int16_t sine = 0;
    int16_t cosine = 0;
    int wrong = 0;
    size_t k;

    cordic_sin_cos(8192, &before_sine, &before_cosine);
    cordic_init();
    cordic_sin_cos(8192, &sine, &cosine);
    cordic_sin_cos_many(angles, sines, cosines, 3);
    for (k = 0; k < 3; ++k) wrong += sines[k] != sines_expected[k] || cosines[k] != cosines_expected[k];
    wrong += before_sine != sine || before_cosine != cosine || cordic_tables.gain != CORDIC_GAIN;
    printf("cordic_sin_cos(8192) = (%d, %d); %d wrong\n", sine, cosine, wrong);
    return sine == 11586 && cosine == 11585 && wrong == 0 ? 0 : 1;
}
