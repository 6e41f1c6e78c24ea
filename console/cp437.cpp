// Code page 437 against Unicode: the character tables, built once from the
// C library's iconv.  The screen model stores these bytes; the terminal
// layer turns them back into what the terminal shows.
#include "console/cp437.h"

#include <iconv.h>

namespace {

// What a PC shows for the control bytes 0x00-0x1F.  iconv maps these bytes
// to the control characters themselves, which a terminal cannot show.
constexpr char32_t control_glyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t delete_glyph = U'\u2302';

struct Cp437 {
    char32_t to_unicode[256];
};

// Builds the table on first use.  Without the C library's IBM437 converter
// the upper half shows as "?".
Cp437& cp437()
{
    static Cp437 tables = [] {
        Cp437 t{};
        for (int b = 0; b < 0x80; ++b) t.to_unicode[b] = static_cast<char32_t>(b);
        for (int b = 0; b < 0x20; ++b) t.to_unicode[b] = control_glyphs[b];
        t.to_unicode[0x7F] = delete_glyph;
        const iconv_t decoder = iconv_open("UTF-32LE", "IBM437");
        for (int b = 0x80; b < 0x100; ++b) {
            t.to_unicode[b] = U'?';
            if (decoder == reinterpret_cast<iconv_t>(-1)) continue;
            char in = static_cast<char>(b);
            unsigned char out[4];
            char* in_p = &in;
            char* out_p = reinterpret_cast<char*>(out);
            size_t in_left = 1;
            size_t out_left = sizeof out;
            if (iconv(decoder, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1) && out_left == 0)
                t.to_unicode[b] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        }
        if (decoder != reinterpret_cast<iconv_t>(-1)) iconv_close(decoder);
        return t;
    }();
    return tables;
}

// Decodes one character of UTF-8 text and steps over it; -1 for a
// malformed or cut-off sequence, which is stepped over as far as it goes.
int32_t next_character(const char*& text, const char* end)
{
    const auto lead = static_cast<unsigned char>(*text++);
    if (lead < 0x80) return lead;
    int length = 0;
    int32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        if (text == end || (static_cast<unsigned char>(*text) & 0xC0) != 0x80) return -1;
        c = c << 6 | (static_cast<unsigned char>(*text++) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    const int32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return -1;
    return c;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t byte)
{
    return cp437().to_unicode[byte];
}

int cp437_from_unicode(char32_t character)
{
    if (character < 0x80) return static_cast<int>(character);
    for (int b = 0x80; b < 0x100; ++b)
        if (cp437().to_unicode[b] == character) return b;
    for (int b = 1; b < 0x20; ++b)
        if (control_glyphs[b] == character) return b;
    if (character == delete_glyph) return 0x7F;
    return -1;
}

size_t cp437_from_utf8(const char* text, size_t length, uint8_t* out)
{
    const char* const end = text + length;
    size_t count = 0;
    while (text < end) {
        const int32_t c = next_character(text, end);
        const int code = c < 0 ? -1 : cp437_from_unicode(static_cast<char32_t>(c));
        out[count++] = static_cast<uint8_t>(code < 0 ? '?' : code);
    }
    return count;
}
