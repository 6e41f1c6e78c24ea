// The bytes a terminal sends, decoded into key presses.  A key press is one
// byte (a control code), one character in the locale's encoding (under a
// locale without one, LANG=C, each byte 128 to 255 on its own), one escape
// sequence, or an ESC with the character that follows it at once (Alt and a
// key): the sequences that common terminals send for their cursor, editing,
// function and keypad keys are known by table, the terminal's own (from
// terminfo) are added by the terminal layer, and any other CSI (ESC [) or
// SS3 (ESC O) sequence is read whole by its grammar and comes out as one key
// without a character code.  No byte of an escape sequence ever comes out as
// a key of its own, and the markers of a bracketed paste come out as
// nothing.  Nor does what a terminal sends that no key sends: its mouse
// reports (X10's ESC [ M and three bytes, SGR's ESC [ < ... M), focus
// reports (ESC [ I, ESC [ O), its replies to queries (a CSI sequence with a
// private marker) and the strings it sends back (OSC, DCS, APC, PM and SOS,
// ended by ST or BEL), whatever their length.  The 8-bit forms of the
// introducers (CSI 0x9B, SS3 0x8F, the strings' and ST), as a terminal in
// 8-bit mode sends them, are read as their 7-bit forms.
//
// A pure routine over a small state: the terminal layer (terminal_curses.cpp)
// feeds the bytes it reads and says when no byte came for a while (a lone
// Escape, or a sequence cut short); what each key press reports to the PC is
// keys.h's job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "console/keys.h"

// One escape sequence and the key it stands for.
struct KeySequence {
    char bytes[16];  // beginning with ESC, not terminated
    uint8_t length;
    KeyPress press;
};

// What the decoder waits for when no byte is at hand.
enum class KeyWait : uint8_t {
    nothing,    // the next key press, however long it takes
    sequence,   // the rest of an escape sequence, or an Escape alone
    line_feed,  // the line feed of a CR LF whose CR has been given as Enter
};

struct KeyDecoder {
    // The escape sequence being read: its first bytes (all of them, unless
    // `overlong`), and where its grammar has got to.
    unsigned char sequence[16];
    uint8_t length;
    bool overlong;
    uint8_t stage;         // see key_decoder.cpp
    bool private_marker;   // a parameter byte < = > ? came first
    bool intermediates;    // bytes 0x20-0x2F came: only a final byte may follow
    uint16_t parameter;    // the first parameter's value, up to 9999
    bool digits;           // the first parameter has digits
    bool parameter_ended;  // a byte other than a digit came among the parameters
    uint8_t mouse_bytes;   // the bytes of an X10 mouse report still to come
    bool string_text;      // a string has begun (an ESC P alone is Alt-P)
    // A complete key kept while a longer sequence that begins with the same
    // bytes may still come (the Linux console's F1, ESC [ [ A, begins with
    // the complete ESC [ [).
    bool has_shorter;
    KeyPress shorter;
    // A character of several bytes being read.
    mbstate_t state;
    bool character_pending;
    // An ESC came, then at once a byte that begins no sequence: the
    // character being read is Alt and a key.
    bool alt;
    bool after_carriage_return;
    // The terminal's own sequences, beside the built-in ones.
    const KeySequence* extra;
    size_t extra_count;
};

// At most two key presses come out of one byte: what it ended, and itself.
struct DecodedKeys {
    KeyPress presses[2];
    int count;
};

// A decoder at rest that also knows `extra` (count entries; may be null),
// which must stay alive as long as the decoder.
KeyDecoder make_key_decoder(const KeySequence* extra = nullptr, size_t extra_count = 0);

// Feeds one byte.  Control codes are characters (Enter is 13, Backspace 8
// or 127, NUL 0); a line feed right after a carriage return is dropped, so
// CR LF is one Enter.  Bytes 0x80 and up are decoded in the C library's
// locale (LC_CTYPE); a byte that cannot go on the character begun ends it,
// the bytes before are dropped and that byte starts afresh, so a stray byte
// never swallows the keys typed after it.  In a locale of single-byte
// characters that does not know a byte 0x80 and up (the C locale), the byte
// is the code page 437 character of that code, so the PC's code is the byte.
// ESC begins a sequence; ESC followed by another ESC is Escape, and the
// second ESC afresh; ESC followed by a character (of however many bytes) is
// Alt and that key: one key without a character code.  A sequence broken off
// by a byte that cannot go on with it is one key without a character code
// (or the complete key it began with), and the byte starts afresh.  The
// bracketed paste markers ESC [200~ and ESC [201~ are no key press, nor
// are the terminal's reports and strings.
DecodedKeys decode_key_byte(KeyDecoder& decoder, unsigned char byte);

// What the decoder is waiting for.
KeyWait key_decoder_wait(const KeyDecoder& decoder);

// No byte came within the escape delay: an Escape alone is Escape, a
// sequence cut short (or an ESC with part of a character) is one key without
// a character code (or the complete key it began with), a string or a mouse
// report cut short is none (an ESC P with nothing after it is Alt-P), and a
// line feed that comes later is a key again.
DecodedKeys end_key_wait(KeyDecoder& decoder);
