// Number entry: typed keys to a value or a refusal, and read_unsigned on a
// scripted keyboard, with its message row.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "console/number_entry.h"
#include "tests/fake_terminal.h"

namespace {

// Feeds `keys` and returns the accepted value, -1 for a refusal, or -2 when
// the keys ended without either.
int enter(const std::vector<PcKey>& keys, int capacity = number_entry_capacity)
{
    NumberEntry entry = make_number_entry(capacity);
    for (const PcKey key : keys) {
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

// A key with a character code, as the PC reports it.
PcKey pc(char character)
{
    return {static_cast<uint8_t>(character), 0};
}

// Each character of `text` as a key with that character code.
std::vector<PcKey> keys(const std::string& text)
{
    std::vector<PcKey> out;
    for (const char character : text) out.push_back(pc(character));
    return out;
}

constexpr PcKey left_arrow{0, 75};

TEST(NumberEntry, TypedKeysGiveTheValueOrARefusal)
{
    struct Case {
        std::vector<PcKey> keys;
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
        {keys("0000000000045\r"), 45, "more leading zeros than the old field held"},
        {keys("0000000655359\r"), -1, "a long line is read whole, not cut to its first digits"},
        {keys(std::string(70, '0') + "65535\r"), 65535, "seventy leading zeros"},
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
        {{pc('4'), left_arrow, pc('5'), pc('\r')}, 45, "an arrow key (0 and its scan code) is ignored"},
        {{{0, '7'}, pc('4'), pc('5'), pc('\r')}, 45, "a scan code that is a digit is not typed"},
        {{pc('1'), {0, 3}, pc('4'), pc('5'), pc('\r')}, 145, "a typed NUL (0, 3) takes nothing with it"},
        {keys("4?\r"), -1, "a character code page 437 lacks comes as ?, and is refused"},
        {keys("4\x01\x02\x07"
              "5\r"),
         45, "other control codes are ignored"},
        {{pc('4'), {0x82, 0}, pc('\r')}, -1, "a character of the upper half is typed, and refused"},
        {keys("45\n"), 45, "line feed ends the entry too"},
        {keys("45"), -2, "no Enter, no value"},
        {keys("abc\r45\r"), -1, "the refusal comes first"},
    };
    for (const Case& c : cases) EXPECT_EQ(enter(c.keys), c.result) << c.why;
}

// A line longer than the field is refused whole: what fits is shown, the
// rest counted, and nothing of it is used.
TEST(NumberEntry, LineLongerThanTheFieldIsRefused)
{
    struct Case {
        std::string keys;
        int result;
        const char* why;
    };
    const Case cases[] = {
        {"123\r", 123, "fills the field"},
        {"1234\r", -1, "one past the field"},
        {"0045\r", -1, "leading zeros count"},
        {"12   \r", -1, "trailing blanks count"},
        {"1234\b\r", 123, "backspace takes back what went past"},
        {"12345\b\b\b5\r", 125, "and then what is shown"},
        {"1234\x1b"
         "7\r",
         7, "Escape clears it all"},
        {"1234\r5\r", -1, "the refusal comes first"},
    };
    for (const Case& c : cases) {
        NumberEntry entry = make_number_entry(3);
        int result = -2;
        for (const char key : c.keys) {
            uint16_t value = 0;
            const EntryEvent event = number_entry_key(entry, pc(key), value);
            EXPECT_LE(entry.length, 3) << c.why;
            if (event == EntryEvent::accepted) result = value;
            if (event == EntryEvent::refused) result = -1;
            if (result != -2) break;
        }
        EXPECT_EQ(result, c.result) << c.why;
    }
    NumberEntry entry = make_number_entry(3);
    uint16_t value = 0;
    for (const PcKey key : keys("12345")) number_entry_key(entry, key, value);
    EXPECT_EQ(std::string(entry.text, entry.length), "123");
    EXPECT_EQ(make_number_entry(0).capacity, 1);
    EXPECT_EQ(make_number_entry(200).capacity, number_entry_capacity);
}

TEST(ReadUnsigned, RefusalIsShownBelowAndPutBackOnAValidEntry)
{
    clear_screen();
    move_cursor(1, 21);
    put_text("under the message");
    move_cursor(25, 20);
    put_text("Angle : ");
    fake_type("4.5\r");
    EXPECT_THROW(read_unsigned(), std::runtime_error);  // waits on after the refusal
    EXPECT_EQ(fake_row(21), "under the message    Enter a whole number from 0 to 65535." + std::string(22, ' '));
    EXPECT_EQ(fake_screen().cells[20][21].attribute, 0x04);
    EXPECT_EQ(fake_row(20).substr(24, 12), "Angle :     ");
    EXPECT_EQ(fake_screen().column, 33);

    // The same call again, as if the user went on typing after the refusal.
    move_cursor(25, 20);
    put_text("Angle : ");
    fake_type("x\r");
    EXPECT_THROW(read_unsigned(), std::runtime_error);
    move_cursor(33, 20);
    fake_type("7\r");
    // A fresh call has no message of its own to put back; the row stays.
    EXPECT_EQ(read_unsigned(), 7);
    EXPECT_EQ(fake_row(21), "under the message    Enter a whole number from 0 to 65535." + std::string(22, ' '));
}

TEST(ReadUnsigned, ValidEntryAfterARefusalLeavesTheScreenAsBefore)
{
    clear_screen();
    move_cursor(1, 21);
    put_text("kept");
    move_cursor(25, 20);
    put_text("Angle : ");
    fake_type("abc\r12\b3\r");
    EXPECT_EQ(read_unsigned(), 13);
    // The Enter was taken: the next key is the one after it.  Waiting for it
    // shows the screen as read_unsigned left it.
    fake_type("z");
    EXPECT_EQ(read_key(), 'z');
    EXPECT_EQ(fake_row(21), "kept" + std::string(76, ' '));
    EXPECT_EQ(fake_row(20), std::string(24, ' ') + "Angle : 13" + std::string(46, ' '));
    EXPECT_EQ(fake_screen().column, 35);
}

// The field has the room up to the right edge, column 80 included: a line
// that fills it is shown whole and read whole, the cursor staying on the
// last column; one longer is refused.  On row 25 the refusal goes above the
// field, and nothing scrolls.
TEST(ReadUnsigned, FieldReachesTheRightEdge)
{
    const std::string filling = std::string(25, '0') + "12345";  // 30 characters: columns 51 to 80
    clear_screen();
    move_cursor(51, 20);
    fake_type(filling);
    EXPECT_THROW(read_unsigned(), std::runtime_error);  // no Enter yet: the screen as typed
    EXPECT_EQ(fake_row(20), std::string(50, ' ') + filling);
    EXPECT_EQ(fake_screen().column, 80);
    EXPECT_EQ(fake_screen().row, 20);
    move_cursor(51, 20);
    fake_type(filling + "\r");
    EXPECT_EQ(read_unsigned(), 12345);
    move_cursor(51, 20);
    fake_type("0" + filling + "\r");
    EXPECT_THROW(read_unsigned(), std::runtime_error);
    EXPECT_EQ(fake_row(21).substr(21, 37), "Enter a whole number from 0 to 65535.");

    clear_screen();
    move_cursor(1, 25);
    put_text("Angle : ");
    fake_type(std::string(72, '7') + "\r");
    EXPECT_THROW(read_unsigned(), std::runtime_error);
    EXPECT_EQ(fake_row(24), std::string(21, ' ') + "Enter a whole number from 0 to 65535." + std::string(22, ' '));
    EXPECT_EQ(fake_row(25), "Angle :" + std::string(73, ' '));
    EXPECT_EQ(fake_row(23), std::string(80, ' ')) << "the screen scrolled";
    EXPECT_EQ(fake_screen().column, 9);
    EXPECT_EQ(fake_screen().row, 25);
}

}  // namespace
