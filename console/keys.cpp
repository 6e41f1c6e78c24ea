// Key presses to what the PC reports for them.  The terminal layer decides
// what a key press is (key_decoder.cpp); this file says what the PC reports
// for it: one table of every key, checked when it is compiled.
#include "console/keys.h"

#include "console/cp437.h"

namespace {

struct KeyCode {
    Key key;
    uint8_t character;  // nonzero: the key has this character code
    uint8_t scan;       // otherwise: 0 then this scan code
};

// Every key but Key::character, in the order of the enumeration.
constexpr KeyCode key_codes[] = {
    {Key::enter, 13, 0},
    {Key::backspace, 8, 0},
    {Key::up, 0, 72},
    {Key::down, 0, 80},
    {Key::left, 0, 75},
    {Key::right, 0, 77},
    {Key::home, 0, 71},
    {Key::end, 0, 79},
    {Key::page_up, 0, 73},
    {Key::page_down, 0, 81},
    {Key::insert, 0, 82},
    {Key::del, 0, 83},
    {Key::keypad_centre, 0, 76},
    {Key::shift_tab, 0, 15},
    {Key::f1, 0, 59},
    {Key::f2, 0, 60},
    {Key::f3, 0, 61},
    {Key::f4, 0, 62},
    {Key::f5, 0, 63},
    {Key::f6, 0, 64},
    {Key::f7, 0, 65},
    {Key::f8, 0, 66},
    {Key::f9, 0, 67},
    {Key::f10, 0, 68},
    {Key::f11, 0, 133},
    {Key::f12, 0, 134},
    {Key::unknown, 0, 0},
};

// The table lists each key once, in order, up to the last one: a key added
// to the enumeration and not here does not compile.
constexpr bool lists_every_key()
{
    constexpr auto count = sizeof key_codes / sizeof key_codes[0];
    if (count != static_cast<size_t>(Key::unknown)) return false;
    for (size_t i = 0; i < count; ++i)
        if (key_codes[i].key != static_cast<Key>(i + 1)) return false;
    return true;
}
static_assert(lists_every_key(), "key_codes must list every key but Key::character, in order");

// Ctrl-@ (and Ctrl-Space) on a PC: no character code, scan code 3.
constexpr uint8_t nul_scan_code = 3;

}  // namespace

PcKey pc_key(const KeyPress& press)
{
    if (press.key == Key::character) {
        // Terminals send DEL (127) for the Backspace key.
        if (press.character == 127) return {8, 0};
        if (press.character == 0) return {0, nul_scan_code};
        const int code = cp437_from_unicode(press.character);
        // Code page 437's pictures of the control codes (a typed "←" is
        // 0x1B's, "♪" 0x0D's) are characters, not the controls: a PC cannot
        // type them, so they are keys it does not have.
        const bool picture_of_control = press.character >= 0x80 && (code < 0x20 || code == 0x7F);
        if (code >= 0 && picture_of_control) return {0, 0};
        return {static_cast<uint8_t>(code < 0 ? '?' : code), 0};
    }
    const auto index = static_cast<size_t>(press.key) - 1;
    if (index >= sizeof key_codes / sizeof key_codes[0]) return {0, 0};
    const KeyCode& k = key_codes[index];
    return {k.character, k.scan};
}
