// What the PC keyboard reports for a key press: a character code, or for a
// key without one a 0 and the key's scan code.  The terminal layer decides
// what a key press is (key_decoder.h); the console keeps whole key presses
// and gives out the PC's two codes only where the screens read them
// (read_key).
#pragma once

#include <cstdint>

// The keys that the terminal layer tells apart.  The function keys are
// consecutive.
enum class Key : uint8_t {
    character,  // a typed character, in KeyPress::character
    enter,
    backspace,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    keypad_centre,
    shift_tab,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    unknown,  // a key the terminal sent that the PC has no code for
};

struct KeyPress {
    Key key;
    char32_t character;  // Unicode, for Key::character
};

// One key press as the PC reports it: a character code, or 0 and a scan
// code.
struct PcKey {
    uint8_t character;  // code page 437; 0 for a key without a character code
    uint8_t scan;       // for such a key its scan code (0 for a key the PC lacks); else 0

    bool operator==(const PcKey&) const = default;
};

// The PC's report of `press`: for a character its code page 437 code (Delete
// 127 becomes Backspace 8; a character that code page 437 lacks is "?", as
// the screen shows it); for a key without a character code 0 and its scan
// code.  NUL is such a key, as on a PC (0, then 3), and so is a key the PC
// does not have (0, then 0), a typed picture of a control code ("←", "♪")
// among them.
PcKey pc_key(const KeyPress& press);
