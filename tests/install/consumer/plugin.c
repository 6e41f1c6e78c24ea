/* An outside shared object built on the engine, as a plug-in or a language
 * binding would be: the engine is linked into it (static library, which must
 * be position-independent for that) or needed by it (shared library). */
#include <cordic/cordic.h>

/* Sine and cosine of 45 degrees packed as sine * 65536 + cosine. */
__attribute__((visibility("default"))) long plugin_sin_cos_45(void)
{
    int16_t sine;
    int16_t cosine;
    cordic_sin_cos(8192, &sine, &cosine);
    return (long)sine * 65536L + cosine;
}
