// Key presses to PC codes.  The terminal layer decides what a key press is
// (key_decoder.cpp); this file says what the PC reports for it; the console
// queues the codes for read_key.
#include "console/keys.h"

#include "console/cp437.h"

namespace {

struct KeyCode {
    Key key;
    uint8_t character;  // nonzero: the key has this character code
    uint8_t scan;       // otherwise: 0 then this scan code
};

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

// Ctrl-@ (and Ctrl-Space) on a PC: no character code, scan code 3.
constexpr uint8_t nul_scan_code = 3;

}  // namespace

int pc_key_codes(const KeyPress& press, uint8_t (&codes)[2])
{
    if (press.key == Key::character) {
        // Terminals send DEL (127) for the Backspace key.
        if (press.character == 127) {
            codes[0] = 8;
            return 1;
        }
        if (press.character == 0) {
            codes[0] = 0;
            codes[1] = nul_scan_code;
            return 2;
        }
        const int code = cp437_from_unicode(press.character);
        codes[0] = static_cast<uint8_t>(code < 0 ? '?' : code);
        return 1;
    }
    for (const KeyCode& k : key_codes) {
        if (k.key != press.key) continue;
        if (k.character != 0) {
            codes[0] = k.character;
            return 1;
        }
        codes[0] = 0;
        codes[1] = k.scan;
        return 2;
    }
    return 0;
}
