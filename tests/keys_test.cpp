// Key presses: their PC codes, typed bytes decoded in the locale, and
// read_key and key_waiting on a scripted keyboard.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "tests/fake_terminal.h"

namespace {


TEST(KeyCodes, PcCodesOfKeyPresses)
{
    struct Case {
        KeyPress press;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {{Key::character, U'a'}, {'a'}},   {{Key::character, U'\x1b'}, {27}},
        {{Key::character, 127}, {8}},      {{Key::character, U'\u00E9'}, {0x82}},
        {{Key::character, U'\u20AC'}, {}}, {{Key::enter, 0}, {13}},
        {{Key::backspace, 0}, {8}},        {{Key::up, 0}, {0, 72}},
        {{Key::down, 0}, {0, 80}},         {{Key::left, 0}, {0, 75}},
        {{Key::right, 0}, {0, 77}},        {{Key::home, 0}, {0, 71}},
        {{Key::end, 0}, {0, 79}},          {{Key::page_up, 0}, {0, 73}},
        {{Key::page_down, 0}, {0, 81}},    {{Key::insert, 0}, {0, 82}},
        {{Key::del, 0}, {0, 83}},          {{Key::keypad_centre, 0}, {0, 76}},
        {{Key::shift_tab, 0}, {0, 15}},    {{Key::f1, 0}, {0, 59}},
        {{Key::f10, 0}, {0, 68}},          {{Key::f11, 0}, {0, 133}},
        {{Key::f12, 0}, {0, 134}},
    };
    for (const Case& c : cases) {
        uint8_t codes[2] = {0xEE, 0xEE};
        const int count = pc_key_codes(c.press, codes);
        ASSERT_EQ(count, static_cast<int>(c.codes.size())) << static_cast<int>(c.press.key);
        for (int i = 0; i < count; ++i) EXPECT_EQ(codes[i], c.codes[i]) << static_cast<int>(c.press.key);
    }
    // F1 to F10 are consecutive scan codes.
    for (int n = 0; n < 10; ++n) {
        uint8_t codes[2];
        ASSERT_EQ(pc_key_codes({static_cast<Key>(static_cast<int>(Key::f1) + n), 0}, codes), 2);
        EXPECT_EQ(codes[1], 59 + n);
    }
}

// Decoding typed bytes in a UTF-8 locale: a stray byte is dropped on its
// own and never takes the keys after it with it.
TEST(KeyCodes, TypedBytesDecodeOneAtATime)
{
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    struct Case {
        std::string bytes;
        std::u32string characters;
        const char* why;
    };
    const Case cases[] = {
        {"ab", U"ab", "ASCII"},
        {"\xC3\xA9", U"\u00E9", "two bytes"},
        {"\xE2\x82\xAC", U"\u20AC", "three bytes"},
        {"\xF0\x9F\x98\x80", U"\U0001F600", "four bytes"},
        {"\xBA"
         "1",
         U"1", "a lone continuation byte is dropped"},
        {"\xE2\x82"
         "1",
         U"1", "a cut-off character is dropped, the key after it kept"},
        {"\xC3\xC3\xA9", U"\u00E9", "a lead byte after a lead byte starts afresh"},
        {"\xFF\xFEx", U"x", "bytes that never occur in UTF-8"},
        {"\xC0\x80z", U"z", "an overlong form"},
    };
    for (const Case& c : cases) {
        KeyByteDecoder decoder{};
        std::u32string out;
        for (const char b : c.bytes) {
            char32_t character;
            if (decode_key_byte(decoder, static_cast<unsigned char>(b), character)) out += character;
        }
        EXPECT_EQ(out, c.characters) << c.why;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(ReadKey, TwoCodeKeysAndKeyWaiting)
{
    fake_keys({{Key::f11, 0}, {Key::character, U'a'}});
    EXPECT_TRUE(key_waiting());
    EXPECT_TRUE(key_waiting());  // looking does not take it
    EXPECT_EQ(read_key(), 0);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 133);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_FALSE(key_waiting());
    // A character with no code page 437 code is no key press.
    fake_keys({{Key::character, U'\u20AC'}});
    EXPECT_FALSE(key_waiting());
}

}  // namespace
