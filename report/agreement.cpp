// The angle-by-angle comparison of imported results with the engine's.
#include "report/agreement.h"

#include <algorithm>
#include <cstdlib>

EngineAgreement agreement_with_engine(const Results& engine, const Results& imported)
{
    EngineAgreement c;
    for (uint32_t a = 0; a < angle_count; ++a) {
        if (!imported.given[a]) continue;
        ++c.compared;
        const int difference =
            std::max(std::abs(imported.sine[a] - engine.sine[a]), std::abs(imported.cosine[a] - engine.cosine[a]));
        if (difference > c.largest_difference_units) {
            c.largest_difference_units = difference;
            c.largest_difference_angle = static_cast<uint16_t>(a);
        }
        if (difference == 0) {
            ++c.agree;
        } else if (c.first_differences.size() < differences_listed) {
            c.first_differences.push_back(
                {static_cast<uint16_t>(a), engine.sine[a], engine.cosine[a], imported.sine[a], imported.cosine[a]});
        }
    }
    return c;
}
