// The engine's bit-exactness check on its own, for a processor the test
// machine does not have: built by a cross compiler and run under an emulator
// (the `arm` preset).  It checks that the engine's tables hold the expected
// values and that cordic_sin_cos agrees with the plain if/else form on all
// 65,536 angles, the same check the unit tests make on the build machine.
// Exit status 0 when everything agrees, 1 otherwise.
#include <cstdio>
#include <vector>

#include <cordic/cordic.h>
#include "tests/cordic_reference.h"

int main()
{
    cordic_init();
    int status = 0;
    if (!tables_are_expected(cordic_tables)) {
        const CordicTables& t = cordic_tables;
        std::printf("FAILED: tables one %u round_half %u half_turn %u three_quarter_turn %u gain %d, arc_tan", t.one,
                    t.round_half, t.half_turn, t.three_quarter_turn, t.gain);
        for (const int16_t a : t.arc_tan) std::printf(" %d", a);
        std::printf("\n");
        status = 1;
    }

    const std::vector<ReferenceMismatch> mismatches = engine_mismatches();
    for (size_t i = 0; i < mismatches.size() && i < 5; ++i) {
        const ReferenceMismatch& m = mismatches[i];
        std::printf("FAILED: angle %u: engine (%d, %d) plain (%d, %d)\n", m.angle, m.sine, m.cosine, m.plain_sine,
                    m.plain_cosine);
    }
    if (!mismatches.empty()) status = 1;

    int16_t sine = 0;
    int16_t cosine = 0;
    cordic_sin_cos(8192, sine, cosine);
    // %lu rather than %zu: the small C library of a bare-metal target has no z.
    std::printf("%lu of 65536 angles differ from the plain form; 45 degrees gives (%d, %d)\n",
                static_cast<unsigned long>(mismatches.size()), sine, cosine);
    if (sine != 11586 || cosine != 11585) status = 1;
    return status;
}
