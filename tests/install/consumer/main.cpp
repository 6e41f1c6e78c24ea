// A program of another project that uses the installed engine.
#include <cordic/cordic.h>

#include <cstdio>

int main()
{
    cordic_init();
    int16_t sine = 0;
    int16_t cosine = 0;
    cordic_sin_cos(8192, sine, cosine);  // 45 degrees
    std::printf("cordic_sin_cos(8192) = (%d, %d)\n", sine, cosine);
    return sine == 11586 && cosine == 11585 ? 0 : 1;
}
