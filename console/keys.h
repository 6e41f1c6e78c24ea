// What the PC keyboard reports for a key press: a character code, or for a
// key without one a 0 followed by the key's scan code.
#pragma once

#include <cstdint>
#include <cwchar>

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
};

struct KeyPress {
    Key key;
    char32_t character;  // Unicode, for Key::character
};

// Writes the PC codes of `press` into `codes` and returns how many there
// are: 1 for a character (its code page 437 code; Delete 127 becomes
// Backspace 8), 2 for a key without a character code (0, then the scan
// code), 0 for a character that code page 437 lacks.
int pc_key_codes(const KeyPress& press, uint8_t (&codes)[2]);

// Typed characters arrive from the terminal as bytes, decoded here in the
// locale's character set one byte at a time.  A byte that cannot go on the
// character being decoded ends it: the bytes before are dropped and that
// byte starts afresh, so a stray byte never swallows the keys typed after
// it.
struct KeyByteDecoder {
    mbstate_t state;
    bool pending;  // part of a character has been read
};

// Feeds one byte; true, with `character` set, when it completes a character.
bool decode_key_byte(KeyByteDecoder& decoder, unsigned char byte, char32_t& character);

// Drops any part of a character read so far (a function key came between).
void reset_key_decoder(KeyByteDecoder& decoder);
