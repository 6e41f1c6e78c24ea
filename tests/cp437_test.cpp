// Code page 437 against Unicode.
#include <gtest/gtest.h>

#include "console/cp437.h"

namespace {

TEST(Cp437, ConvertsBothWays)
{
    struct Case {
        uint8_t byte;
        char32_t unicode;
    };
    const Case cases[] = {{'A', U'A'},       {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xBA, U'\u2551'},
                          {0xBC, U'\u255D'}, {0x82, U'\u00E9'}, {0xE3, U'\u03C0'}, {0xF8, U'\u00B0'},
                          {0x01, U'\u263A'}, {0x7F, U'\u2302'}, {0xFF, U'\u00A0'}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_to_unicode(c.byte), c.unicode) << int(c.byte);
        EXPECT_EQ(cp437_from_unicode(c.unicode), c.byte) << int(c.byte);
    }
    EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);  // the euro sign is not in the code page
    EXPECT_EQ(cp437_to_unicode(0x00), U' ');
}

}  // namespace
