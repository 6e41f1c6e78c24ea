// Key presses: terminal bytes decoded into keys, their PC codes, and
// read_key, read_whole_key and key_waiting on a scripted keyboard.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/keys.h"
#include "tests/fake_terminal.h"

namespace {

KeyPress ch(char32_t c)
{
    return {Key::character, c};
}

KeyPress k(Key key)
{
    return {key, 0};
}

std::string describe(const std::vector<KeyPress>& presses)
{
    std::string text;
    for (const KeyPress& p : presses) {
        if (p.key == Key::character)
            text += "char(" + std::to_string(static_cast<uint32_t>(p.character)) + ") ";
        else
            text += "key(" + std::to_string(static_cast<int>(p.key)) + ") ";
    }
    return text;
}

// In a list of reads: no byte comes within the escape delay here.
const std::string pause = "<pause>";

// The keys that the reads give, fed one byte at a time as the terminal
// layer feeds them; at a pause, and after the last read, the decoder is told
// that no more came.
std::vector<KeyPress> decode(const std::vector<std::string>& reads, const KeyDecoder& start = make_key_decoder())
{
    KeyDecoder decoder = start;
    std::vector<KeyPress> out;
    auto take = [&](const DecodedKeys& keys) {
        for (int i = 0; i < keys.count; ++i) out.push_back(keys.presses[i]);
    };
    for (const std::string& read : reads) {
        if (read == pause) {
            take(end_key_wait(decoder));
            continue;
        }
        for (const char b : read) take(decode_key_byte(decoder, static_cast<unsigned char>(b)));
    }
    take(end_key_wait(decoder));
    return out;
}

class KeyDecoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_locale = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, saved_locale.c_str()); }

    std::string saved_locale;
};

struct DecodeCase {
    std::vector<std::string> reads;
    std::vector<KeyPress> keys;
    const char* why;
};

void expect_decoded(const std::vector<DecodeCase>& cases, const KeyDecoder& start = make_key_decoder())
{
    for (const DecodeCase& c : cases) {
        const std::vector<KeyPress> got = decode(c.reads, start);
        bool same = got.size() == c.keys.size();
        for (size_t j = 0; same && j < got.size(); ++j)
            same = got[j].key == c.keys[j].key && got[j].character == c.keys[j].character;
        EXPECT_TRUE(same) << c.why << ": got " << describe(got) << "expected " << describe(c.keys);
    }
}

// The sequences that common terminals send for one key, each one key.
TEST_F(KeyDecoding, SequencesOfCommonTerminals)
{
    const std::vector<DecodeCase> cases = {
        {{"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"},
         {k(Key::up), k(Key::down), k(Key::right), k(Key::left)},
         "CSI arrows"},
        {{"\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD"},
         {k(Key::up), k(Key::down), k(Key::right), k(Key::left)},
         "SS3 arrows (application cursor mode)"},
        {{"\x1b[1~", "\x1b[2~", "\x1b[3~", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1b[7~", "\x1b[8~"},
         {k(Key::home), k(Key::insert), k(Key::del), k(Key::end), k(Key::page_up), k(Key::page_down), k(Key::home),
          k(Key::end)},
         "VT220 editing keys, and rxvt's Home and End"},
        {{"\x1b[H", "\x1b[F", "\x1bOH", "\x1bOF"},
         {k(Key::home), k(Key::end), k(Key::home), k(Key::end)},
         "xterm's Home and End"},
        {{"\x1b[1;5A", "\x1b[6;5~", "\x1b[1;2P", "\x1bO5P", "\x1b[3;3~"},
         {k(Key::up), k(Key::page_down), k(Key::f1), k(Key::f1), k(Key::del)},
         "modifiers are part of the sequence"},
        {{"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~",
          "\x1b[21~", "\x1b[23~", "\x1b[24~"},
         {k(Key::f1), k(Key::f2), k(Key::f3), k(Key::f4), k(Key::f5), k(Key::f6), k(Key::f7), k(Key::f8), k(Key::f9),
          k(Key::f10), k(Key::f11), k(Key::f12)},
         "xterm's function keys"},
        {{"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~"},
         {k(Key::f1), k(Key::f2), k(Key::f3), k(Key::f4)},
         "VT220 and rxvt F1 to F4"},
        {{"\x1b[2$", "\x1b[3^", "\x1b[5@", "\x1b[23$", "\x1b[a", "\x1bOd"},
         {k(Key::insert), k(Key::del), k(Key::page_up), k(Key::f11), k(Key::up), k(Key::left)},
         "rxvt's modified keys"},
        {{"\x1b[[A", "\x1b[[E", "\x1b[G"}, {k(Key::f1), k(Key::f5), k(Key::keypad_centre)}, "the Linux console"},
        {{"\x1b[Z", "\x1b[E", "\x1bOE"},
         {k(Key::shift_tab), k(Key::keypad_centre), k(Key::keypad_centre)},
         "Shift-Tab and the keypad's centre"},
        {{"\x1bOM"}, {k(Key::enter)}, "keypad Enter in application mode"},
        {{"\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy"},
         {ch('0'), ch('1'), ch('2'), ch('3'), ch('4'), ch('5'), ch('6'), ch('7'), ch('8'), ch('9')},
         "keypad digits in application mode"},
        {{"\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX"},
         {ch('*'), ch('+'), ch(','), ch('-'), ch('.'), ch('/'), ch('=')},
         "keypad operators in application mode"},
    };
    expect_decoded(cases);
}

// Any other CSI or SS3 sequence is read whole by its grammar and is one key
// without a character code; a sequence cut short or broken off ends there,
// and nothing of it comes out as a character.
TEST_F(KeyDecoding, OtherSequencesAreOneKeyWithoutACharacter)
{
    const std::vector<DecodeCase> cases = {
        {{"\x1b[99~z"}, {k(Key::unknown), ch('z')}, "an unknown number"},
        {{"\x1b[200~45\r\x1b[201~"}, {ch('4'), ch('5'), ch('\r')}, "bracketed paste marks are no keys"},
        {{"\x1b[200~", "x", "\x1b[201~", "\x1b[201~"}, {ch('x')}, "each marker on its own"},
        {{"\x1b[200;5~\x1b[2000~"},
         {k(Key::unknown), k(Key::unknown)},
         "other sequences with the same number are keys"},
        {{"\x1b[2 qz"}, {k(Key::unknown), ch('z')}, "an intermediate byte"},
        {{"\x1bOzq"}, {k(Key::unknown), ch('q')}, "an unknown SS3 final"},
        {{"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20xq"},
         {k(Key::unknown), ch('q')},
         "longer than the decoder keeps"},
        {{"\x1b[1;5", pause, "A"}, {k(Key::unknown), ch('A')}, "cut short: what comes after is typed"},
        {{"\x1bO", pause, "q"}, {k(Key::unknown), ch('q')}, "ESC O cut short"},
        {{"\x1b[12\rq"}, {k(Key::unknown), ch('\r'), ch('q')}, "broken off by a control code"},
        {{"\x1b[1\x1b[B"}, {k(Key::unknown), k(Key::down)}, "broken off by the next sequence"},
        {{"\x1b[[", pause, "A"}, {k(Key::unknown), ch('A')}, "ESC [ [ alone is complete"},
        {{"\x1b[[x"}, {k(Key::unknown), ch('x')}, "ESC [ [ and a byte of no table entry"},
    };
    expect_decoded(cases);
}

// What a terminal sends that no key sends is no key press, however long,
// split or cut short: mouse and focus reports, replies to queries, and the
// strings it sends back.
TEST_F(KeyDecoding, WhatTheTerminalReportsIsNoKey)
{
    const std::string long_text(1000, 'x');
    const std::vector<DecodeCase> cases = {
        {{"\x1b[M A6z"}, {ch('z')}, "an X10 mouse click at column 33, row 22"},
        {{"\x1b[M#\xFF\x7F", "z"}, {ch('z')}, "X10 coordinates of any byte from 32 up"},
        {{"\x1b[M#\x1b[Az"}, {k(Key::up), ch('z')}, "a control byte ends an X10 report cut short"},
        {{"\x1b[M", " A", "6z"}, {ch('z')}, "an X10 report split across reads"},
        {{"\x1b[M ", pause, "z"}, {ch('z')}, "an X10 report cut short"},
        {{"\x1b[<0;33;22M\x1b[<0;33;22mz"}, {ch('z')}, "an SGR click: press and release"},
        {{"\x1b[32;33;22Mz"}, {ch('z')}, "a urxvt mouse report"},
        {{"\x1b[I\x1b[Oz"}, {ch('z')}, "focus in and out"},
        {{"\x1b[?64;1;2c\x1b[>1;10;0c\x1b[?1004;1$yz"}, {ch('z')}, "replies to queries"},
        {{"\x1b]11;rgb:0000/0000/0000\x1b\\z"}, {ch('z')}, "an OSC 11 reply ended by ST"},
        {{"\x1b]11;rgb:ffff/ffff/ffff\x07z"}, {ch('z')}, "an OSC 11 reply ended by BEL"},
        {{"\x1bP1$r0m\x1b\\\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\z"}, {ch('z')}, "DCS, APC, PM and SOS"},
        {{"\x1b]" + long_text, long_text + "\x07z"}, {ch('z')}, "a string longer than any sequence"},
        {{"\x1b]11;rgb:00", pause, "z"}, {ch('z')}, "a string cut short"},
        {{"\x1b]abc\x18z\x1bPdef\x1az"}, {ch('z'), ch('z')}, "CAN and SUB cancel a string"},
        {{"\x1b]11;rgb\x1b[Az"}, {k(Key::up), ch('z')}, "an ESC that is no ST ends the string"},
        {{"\x1b]11;rgb\x1b\x1b[Az"}, {k(Key::up), ch('z')}, "a second ESC: the first ends the string as a pause would"},
        {{"\x1bP", pause, "z"}, {k(Key::unknown), ch('z')}, "ESC P alone is Alt-P"},
        {{"\x1bX\x1b[Az"}, {k(Key::unknown), k(Key::up), ch('z')}, "ESC X and at once a sequence: Alt-X"},
        {{"\xC2\x9B"
          "C\xC2\x8F"
          "A\xC2\x9D"
          "11;x\xC2\x9Cz"},
         {k(Key::right), k(Key::up), ch('z')},
         "8-bit controls in UTF-8"},
    };
    expect_decoded(cases);
}

TEST_F(KeyDecoding, EscapeCarriageReturnAndOtherBytes)
{
    const std::vector<DecodeCase> cases = {
        {{"\x1b"}, {ch(27)}, "a lone Escape"},
        {{"\x1b", pause, "[A"}, {ch(27), ch('['), ch('A')}, "Escape, then keys typed after the delay"},
        {{"\x1b", "[A"}, {k(Key::up)}, "a sequence split across reads within the delay"},
        {{"\x1b[1", ";5A"}, {k(Key::up)}, "split among the parameters"},
        {{"\x1b\x1b[A"}, {ch(27), k(Key::up)}, "Escape before a sequence"},
        {{"\x1bx"}, {k(Key::unknown)}, "ESC and a letter at once (Alt) is one key"},
        {{"\x1b", "5"}, {k(Key::unknown)}, "Alt split across reads within the delay"},
        {{"\x1b\xC3\xA9z"}, {k(Key::unknown), ch('z')}, "Alt and a character of two bytes"},
        {{"\x1b\r\x1b\x7f\x1b "}, {k(Key::unknown), k(Key::unknown), k(Key::unknown)}, "Alt-Enter, -Backspace, -Space"},
        {{"\x1b\xC3", pause, "z"}, {k(Key::unknown), ch('z')}, "Alt and a character cut short"},
        {{"\x1b\xC3\x1b[A"}, {k(Key::unknown), k(Key::up)}, "Alt and a character broken off"},
        {{"\x1b\xFFz"}, {k(Key::unknown), ch('z')}, "Alt and a byte that is no character"},
        {{"\x1b\x1bx"}, {ch(27), k(Key::unknown)}, "Escape, then Alt"},
        {{"\r\n"}, {ch('\r')}, "CR LF is one Enter"},
        {{"\r", "\n"}, {ch('\r')}, "CR LF split across reads"},
        {{"\r", pause, "\n"}, {ch('\r'), ch('\n')}, "a line feed typed later is a key"},
        {{"\r\r\n\n"}, {ch('\r'), ch('\r'), ch('\n')}, "only the line feed right after a CR"},
        {{std::string("1\0"
                      "45",
                      4)},
         {ch('1'), ch(0), ch('4'), ch('5')},
         "NUL is a key and takes nothing with it"},
        {{"\x13\x11\x7f"}, {ch(19), ch(17), ch(127)}, "Ctrl-S, Ctrl-Q and DEL are plain keys"},
        {{"é€😀"}, {ch(U'é'), ch(U'€'), ch(U'😀')}, "UTF-8 characters"},
        {{"\xBA"
          "1"},
         {ch('1')},
         "a lone continuation byte is dropped"},
        {{"\xE2\x82"
          "1"},
         {ch('1')},
         "a cut-off character is dropped, the key after it kept"},
        {{"\xC3\xC3\xA9"}, {ch(U'é')}, "a lead byte after a lead byte starts afresh"},
        {{"\xFF\xFEx"}, {ch('x')}, "bytes that never occur in UTF-8"},
        {{"\xC0\x80z"}, {ch('z')}, "an overlong form"},
        {{"\xE2\x82\x1b[A"}, {k(Key::up)}, "ESC ends a character begun"},
    };
    expect_decoded(cases);
}

// With no locale to decode them (LANG=C), each byte 128 to 255 is a key
// whose PC code is the byte, but for the 8-bit controls that introduce a
// sequence or a string (CSI 0x9B, SS3 0x8F, DCS 0x90, SOS 0x98, OSC 0x9D,
// PM 0x9E, APC 0x9F) and ST (0x9C), which are read as their 7-bit forms;
// ASCII and the sequences are as before.
TEST(KeyDecodingInTheCLocale, EightBitBytesAreKeysOfTheirOwnCode)
{
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    const std::string controls = "\x8F\x90\x98\x9B\x9C\x9D\x9E\x9F";
    std::string bytes;
    for (int b = 0x80; b <= 0xFF; ++b)
        if (controls.find(static_cast<char>(b)) == std::string::npos) bytes += static_cast<char>(b);
    const std::vector<KeyPress> got = decode({bytes + "a\x1b[A\xE9"});
    const std::vector<KeyPress> eight_bit =
        decode({"\x9B"
                "C\x8F"
                "A\x9B"
                "6~\x9D"
                "11;x\x9C\x90"
                "1$r\x07\x9B<0;1;1M\x9Cz"});
    std::setlocale(LC_CTYPE, saved.c_str());
    ASSERT_EQ(got.size(), bytes.size() + 3) << describe(got);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        EXPECT_EQ(pc_key(got[i]), (PcKey{b, 0})) << int{b};
    }
    EXPECT_EQ(pc_key(got[bytes.size()]), (PcKey{'a', 0}));
    EXPECT_EQ(got[bytes.size() + 1].key, Key::up);
    EXPECT_EQ(pc_key(got[bytes.size() + 2]), (PcKey{0xE9, 0}));
    ASSERT_EQ(eight_bit.size(), 4u) << describe(eight_bit);
    EXPECT_EQ(eight_bit[0].key, Key::right);
    EXPECT_EQ(eight_bit[1].key, Key::up);
    EXPECT_EQ(eight_bit[2].key, Key::page_down);
    EXPECT_EQ(pc_key(eight_bit[3]), (PcKey{'z', 0}));
}

// The terminal's own sequences (from terminfo) count where the built-in
// tables know none; where both know one, the built-in meaning holds.
TEST_F(KeyDecoding, TerminalsOwnSequences)
{
    const KeySequence own[] = {
        {"\x1b[25~", 5, k(Key::f3)},
        {"\x1bOw", 3, k(Key::home)},
        {"\x1b#9", 3, k(Key::f9)},
    };
    const std::vector<DecodeCase> cases = {
        {{"\x1b[25~"}, {k(Key::f3)}, "a number the built-in table lacks"},
        {{"\x1bOw"}, {ch('7')}, "the keypad's 7 stays 7"},
        {{"\x1b#9"}, {k(Key::f9)}, "a sequence outside the grammar"},
        {{"\x1b#x"}, {k(Key::unknown), ch('x')}, "the beginning of one broken off is one key"},
        {{"\x1b#", pause, "9"}, {k(Key::unknown), ch('9')}, "the beginning of one cut short"},
    };
    expect_decoded(cases, make_key_decoder(own, sizeof own / sizeof own[0]));
}

TEST_F(KeyDecoding, WhatTheDecoderWaitsFor)
{
    struct Case {
        std::string bytes;
        KeyWait wait;
    };
    const Case cases[] = {
        {"a", KeyWait::nothing},         {"\x1b", KeyWait::sequence},     {"\x1b[1;5", KeyWait::sequence},
        {"\x1bO", KeyWait::sequence},    {"\x1b[A", KeyWait::nothing},    {"\r", KeyWait::line_feed},
        {"\r\n", KeyWait::nothing},      {"\x1b[[", KeyWait::sequence},   {"\xC3", KeyWait::nothing},
        {"\x1b\xC3", KeyWait::sequence}, {"\x1b]11;", KeyWait::sequence}, {"\x1b[M", KeyWait::sequence},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder = make_key_decoder();
        for (const char b : c.bytes) decode_key_byte(decoder, static_cast<unsigned char>(b));
        EXPECT_EQ(key_decoder_wait(decoder), c.wait) << describe(decode({c.bytes}));
        end_key_wait(decoder);
        EXPECT_EQ(key_decoder_wait(decoder), KeyWait::nothing);
    }
}

TEST(KeyCodes, PcCodesOfKeyPresses)
{
    struct Case {
        KeyPress press;
        PcKey pc;
    };
    const Case cases[] = {
        {ch(U'a'), {'a', 0}},
        {ch(U'\x1b'), {27, 0}},
        {ch(127), {8, 0}},
        {ch(U'\u00E9'), {0x82, 0}},
        {ch(U'\u20AC'), {'?', 0}},
        {ch(U'\U0001F600'), {'?', 0}},
        {ch(0), {0, 3}},
        {ch(U'←'), {0, 0}},
        {ch(U'♪'), {0, 0}},
        {ch(U'§'), {0, 0}},
        {ch(U'⌂'), {0, 0}},
        {ch(19), {19, 0}},
        {k(Key::enter), {13, 0}},
        {k(Key::backspace), {8, 0}},
        {k(Key::up), {0, 72}},
        {k(Key::down), {0, 80}},
        {k(Key::left), {0, 75}},
        {k(Key::right), {0, 77}},
        {k(Key::home), {0, 71}},
        {k(Key::end), {0, 79}},
        {k(Key::page_up), {0, 73}},
        {k(Key::page_down), {0, 81}},
        {k(Key::insert), {0, 82}},
        {k(Key::del), {0, 83}},
        {k(Key::keypad_centre), {0, 76}},
        {k(Key::shift_tab), {0, 15}},
        {k(Key::f1), {0, 59}},
        {k(Key::f10), {0, 68}},
        {k(Key::f11), {0, 133}},
        {k(Key::f12), {0, 134}},
        {k(Key::unknown), {0, 0}},
    };
    for (const Case& c : cases) {
        const PcKey pc = pc_key(c.press);
        EXPECT_EQ(pc.character, c.pc.character) << describe({c.press});
        EXPECT_EQ(pc.scan, c.pc.scan) << describe({c.press});
    }
    // F1 to F10 are consecutive scan codes.
    for (int n = 0; n < 10; ++n) EXPECT_EQ(pc_key({static_cast<Key>(static_cast<int>(Key::f1) + n), 0}).scan, 59 + n);
    // Every key the terminal layer tells apart has a report of its own: a
    // key missing from the table, or listed twice, would share one.
    for (int a = 1; a <= static_cast<int>(Key::unknown); ++a)
        for (int b = a + 1; b <= static_cast<int>(Key::unknown); ++b)
            EXPECT_FALSE(pc_key({static_cast<Key>(a), 0}) == pc_key({static_cast<Key>(b), 0}))
                << describe({k(static_cast<Key>(a)), k(static_cast<Key>(b))});
}

TEST(ReadKey, TwoCodeKeysAndKeyWaiting)
{
    fake_keys({k(Key::f11), ch(U'a')});
    EXPECT_TRUE(key_waiting());
    EXPECT_TRUE(key_waiting());  // looking does not take it
    EXPECT_EQ(read_key(), 0);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 133);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_FALSE(key_waiting());
    // A character with no code page 437 code is a key press all the same.
    fake_keys({ch(U'\u20AC')});
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), '?');
}

// read_whole_key takes a key without a character code with its scan code:
// the next read gets the next key press, never the scan code.
TEST(ReadKey, WholeKeysTakeTheirScanCode)
{
    fake_keys({k(Key::page_down), ch(0), k(Key::unknown), ch(U'q'), k(Key::f10)});
    EXPECT_EQ(read_whole_key(), 0);
    EXPECT_EQ(read_whole_key(), 0);
    EXPECT_EQ(read_whole_key(), 0);
    EXPECT_EQ(read_whole_key(), 'q');
    EXPECT_EQ(read_whole_key(), 0);
    EXPECT_FALSE(key_waiting());
}

}  // namespace
