/* A program that links only the outside shared object (plugin.c), never the
 * engine itself. */
#include <stdio.h>

long plugin_sin_cos_45(void);

int main(void)
{
    const long both = plugin_sin_cos_45();
    const long sine = both / 65536;
    const long cosine = both - sine * 65536;
    printf("through the shared object, cordic_sin_cos(8192) = (%ld, %ld)\n", sine, cosine);
    return sine == 11586 && cosine == 11585 ? 0 : 1;
}
