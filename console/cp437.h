// Code page 437, the PC's character set, against Unicode.  The upper half
// of the code page comes from the C library's iconv ("IBM437").
#pragma once

#include <cstddef>
#include <cstdint>

// The Unicode character a PC shows for `byte`.  The control bytes 0x01-0x1F
// and 0x7F show as the PC's glyphs for them (smileys, arrows, ...); 0x00 as a
// blank.
char32_t cp437_to_unicode(uint8_t byte);

// The code page 437 byte for a Unicode character, or -1 if it has none.
// Characters below 0x80 are themselves.
int cp437_from_unicode(char32_t character);

// Converts `length` bytes of UTF-8 text to code page 437 bytes in `out` and
// returns how many were written; `out` needs room for `length` bytes at
// most.  A character that code page 437 lacks, and any malformed or cut-off
// sequence, becomes "?".
size_t cp437_from_utf8(const char* text, size_t length, uint8_t* out);
