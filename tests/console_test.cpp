// The console's logic without a terminal: the screen model, code page 437,
// key codes, number entry, and read_unsigned on a scripted keyboard.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "console/number_entry.h"
#include "console/screen_model.h"
#include "tests/fake_terminal.h"

namespace {

std::string row_text(const ScreenModel& screen, int row)
{
    std::string text;
    for (const Cell& cell : screen.cells[row - 1]) text += static_cast<char>(cell.character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// ------------------------------------------------------------ screen model

TEST(ScreenModel, MoveOffTheScreenLeavesTheCursor)
{
    ScreenModel screen = make_screen_model();
    model_move(screen, 80, 25);
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}}) {
        model_move(screen, column, row);
        EXPECT_EQ(screen.column, 80) << column << "," << row;
        EXPECT_EQ(screen.row, 25) << column << "," << row;
    }
    model_move(screen, 1, 1);
    EXPECT_EQ(screen.column, 1);
    EXPECT_EQ(screen.row, 1);
}

TEST(ScreenModel, CellsKeepTheAttributeTheyWereWrittenIn)
{
    ScreenModel screen = make_screen_model();
    screen.attribute = 0x04;
    model_put(screen, 'R');
    screen.attribute = 0x1F;
    model_put(screen, 'W');
    EXPECT_EQ(screen.cells[0][0], (Cell{'R', 0x04}));
    EXPECT_EQ(screen.cells[0][1], (Cell{'W', 0x1F}));
    EXPECT_EQ(screen.cells[0][2], (Cell{' ', 0x07}));
    // Clearing blanks every cell in the current attribute and homes the cursor.
    model_move(screen, 40, 12);
    model_clear(screen);
    EXPECT_EQ(screen.cells[24][79], (Cell{' ', 0x1F}));
    EXPECT_EQ(screen.column, 1);
    EXPECT_EQ(screen.row, 1);
}

TEST(ScreenModel, NewlinePastTheLastRowScrollsUpOneRow)
{
    ScreenModel screen = make_screen_model();
    model_move(screen, 1, 1);
    model_put_text(screen, "top");
    screen.attribute = 0x04;
    model_move(screen, 1, 2);
    model_put_text(screen, "second");
    screen.attribute = 0x07;
    model_move(screen, 1, 25);
    model_put_text(screen, "bottom\nnew");
    EXPECT_EQ(row_text(screen, 1), "second");
    EXPECT_EQ(screen.cells[0][0].attribute, 0x04);  // moved with its row
    EXPECT_EQ(row_text(screen, 24), "bottom");
    EXPECT_EQ(row_text(screen, 25), "new");
    EXPECT_EQ(screen.row, 25);
    EXPECT_EQ(screen.column, 4);
    EXPECT_EQ(screen.changed_rows, (1u << 25) - 1);
}

TEST(ScreenModel, WritingPastColumn80WrapsAndCarriageReturnGoesToColumn1)
{
    ScreenModel screen = make_screen_model();
    model_move(screen, 79, 3);
    model_put_text(screen, "abc");
    EXPECT_EQ(screen.cells[2][78].character, 'a');
    EXPECT_EQ(screen.cells[2][79].character, 'b');
    EXPECT_EQ(screen.cells[3][0].character, 'c');
    EXPECT_EQ(screen.row, 4);
    EXPECT_EQ(screen.column, 2);
    model_put_text(screen, "\rX");
    EXPECT_EQ(screen.cells[3][0].character, 'X');
    // The bottom-right cell is written, then the screen scrolls.
    model_move(screen, 80, 25);
    model_put(screen, 'Z');
    EXPECT_EQ(screen.cells[23][79].character, 'Z');
    EXPECT_EQ(screen.row, 25);
    EXPECT_EQ(screen.column, 1);
}

TEST(ScreenModel, TextIsStoredInCodePage437)
{
    ScreenModel screen = make_screen_model();
    model_put_text(screen, "╔═╗║╚╝ é ☺ € \xff x");
    const uint8_t expected[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, ' ', 0x82, ' ', 0x01, ' ', '?', ' ', '?', ' ', 'x'};
    for (size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(screen.cells[0][i].character, expected[i]) << i;
}

TEST(ScreenModel, LongTextGoesThroughWhole)
{
    // Longer than the conversion buffer, with multi-byte characters across
    // its pieces: 30 box characters (90 bytes) a row for 3 rows.
    std::string text;
    for (int i = 0; i < 90; ++i) text += "═";
    ScreenModel screen = make_screen_model();
    model_put_text(screen, text.c_str());
    for (int i = 0; i < 90; ++i) EXPECT_EQ(screen.cells[i / 80][i % 80].character, 0xCD) << i;
    EXPECT_EQ(screen.cells[1][10].character, ' ');
}

// ------------------------------------------------------------ code page 437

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

// ------------------------------------------------------------ key codes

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

// ------------------------------------------------------------ number entry

// Feeds `keys` and returns the accepted value, -1 for a refusal, or -2 when
// the keys ended without either.
int enter(const std::vector<uint8_t>& keys, int capacity = number_entry_capacity)
{
    NumberEntry entry = make_number_entry(capacity);
    for (const uint8_t key : keys) {
        uint16_t value = 0;
        switch (number_entry_key(entry, key, value)) {
            case EntryEvent::accepted:
                return value;
            case EntryEvent::refused:
                return -1;
            default:
                break;
        }
    }
    return -2;
}

std::vector<uint8_t> keys(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST(NumberEntry, TypedKeysGiveTheValueOrARefusal)
{
    struct Case {
        std::vector<uint8_t> keys;
        int result;
        const char* why;
    };
    const Case cases[] = {
        {keys("0\r"), 0, "zero"},
        {keys("45\r"), 45, "plain number"},
        {keys("65535\r"), 65535, "largest value"},
        {keys("65536\r"), -1, "one past the largest"},
        {keys("70000\r"), -1, "far past the largest"},
        {keys("99999999999\r"), -1, "many digits"},
        {keys("000000000045\r"), 45, "leading zeros"},
        {keys("   45\r"), 45, "leading blanks skipped"},
        {keys("\t45\r"), 45, "leading tab skipped"},
        {keys("45   \r"), 45, "trailing blanks allowed"},
        {keys("\r\r45\r"), 45, "empty lines skipped"},
        {keys("   \r45\r"), 45, "a line of blanks is an empty line"},
        {keys("4 5\r"), -1, "blank inside the number"},
        {keys("-5\r"), -1, "sign"},
        {keys("+5\r"), -1, "plus sign"},
        {keys("4.5\r"), -1, "decimal point"},
        {keys("abc\r"), -1, "letters"},
        {keys("12a\r"), -1, "trailing letter"},
        {keys("0x1F\r"), -1, "hexadecimal"},
        {keys("49\b5\r"), 45, "backspace deletes the last character"},
        {keys("\b\b45\r"), 45, "backspace on an empty field"},
        {keys("4x\b5\r"), 45, "backspace removes a wrong character"},
        {keys("123\x1b"
              "45\r"),
         45, "escape clears"},
        {keys("123\x15"
              "45\r"),
         45, "ctrl-u clears"},
        {{'4', 0, 75, '5', '\r'}, 45, "an arrow key (0 and its scan code) is ignored"},
        {{0, '7', '4', '5', '\r'}, 45, "a scan code that is a digit is not typed"},
        {{'4', 1, 2, 7, '5', '\r'}, 45, "other control codes are ignored"},
        {{'4', 0x82, '\r'}, -1, "a character of the upper half is typed, and refused"},
        {keys("45\n"), 45, "line feed ends the entry too"},
        {keys("45"), -2, "no Enter, no value"},
        {keys("abc\r45\r"), -1, "the refusal comes first"},
    };
    for (const Case& c : cases) EXPECT_EQ(enter(c.keys), c.result) << c.why;
}

TEST(NumberEntry, FieldHoldsAtMostItsCapacity)
{
    NumberEntry entry = make_number_entry(3);
    uint16_t value = 0;
    for (const char c : std::string("1234")) number_entry_key(entry, static_cast<uint8_t>(c), value);
    EXPECT_EQ(entry.length, 3);
    EXPECT_EQ(std::string(entry.text, entry.length), "123");
    EXPECT_EQ(number_entry_key(entry, '\r', value), EntryEvent::accepted);
    EXPECT_EQ(value, 123);
    EXPECT_EQ(make_number_entry(0).capacity, 1);
    EXPECT_EQ(make_number_entry(100).capacity, number_entry_capacity);
}

// ------------------------------------------------------------ read_unsigned

std::vector<KeyPress> typed(const std::string& text)
{
    std::vector<KeyPress> presses;
    for (const char c : text)
        presses.push_back(c == '\r' ? KeyPress{Key::enter, 0}
                                    : KeyPress{Key::character, static_cast<unsigned char>(c)});
    return presses;
}

TEST(ReadUnsigned, RefusalIsShownBelowAndPutBackOnAValidEntry)
{
    clear_screen();
    move_cursor(1, 21);
    put_text("under the message");
    move_cursor(25, 20);
    put_text("Angle : ");
    fake_keys(typed("4.5\r"));
    EXPECT_THROW(read_unsigned(), std::runtime_error);  // waits on after the refusal
    EXPECT_EQ(fake_row(21), "under the message    Enter a whole number from 0 to 65535." + std::string(22, ' '));
    EXPECT_EQ(fake_screen().cells[20][21].attribute, 0x04);
    EXPECT_EQ(fake_row(20).substr(24, 12), "Angle :     ");
    EXPECT_EQ(fake_screen().column, 33);

    // The same call again, as if the user went on typing after the refusal.
    move_cursor(25, 20);
    put_text("Angle : ");
    fake_keys(typed("x\r"));
    EXPECT_THROW(read_unsigned(), std::runtime_error);
    move_cursor(33, 20);
    fake_keys(typed("7\r"));
    // A fresh call has no message of its own to put back; the row stays.
    EXPECT_EQ(read_unsigned(), 7);
}

TEST(ReadUnsigned, ValidEntryAfterARefusalLeavesTheScreenAsBefore)
{
    clear_screen();
    move_cursor(1, 21);
    put_text("kept");
    move_cursor(25, 20);
    put_text("Angle : ");
    fake_keys(typed("abc\r12\b3\r"));
    EXPECT_EQ(read_unsigned(), 13);
    EXPECT_EQ(fake_row(21), "kept" + std::string(76, ' '));
    EXPECT_EQ(fake_row(20), std::string(24, ' ') + "Angle : 13" + std::string(46, ' '));
    EXPECT_EQ(fake_screen().column, 35);
    // The Enter was taken: the next key is the one after it.
    fake_keys(typed("z"));
    EXPECT_EQ(read_key(), 'z');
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
