// Control codes in text for a message, shown as \xNN.  See shown_text.h.
#include "support/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the valid UTF-8 character at the start of `text` (1 to 4),
// and its code point; 0 when it is none (a stray continuation byte, an
// overlong form, a surrogate, a character cut short).
size_t utf8_character(std::string_view text, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void append_escaped(std::string& out, std::string_view bytes)
{
    for (const char c : bytes) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += escaped;
    }
}

}  // namespace

std::string shown_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        size_t length = 1;
        bool control = byte < 0x20 || byte == 0x7F;
        if (byte >= 0x80) {
            char32_t code = 0;
            length = utf8_character(text, code);
            control = length == 0 || (code >= 0x80 && code <= 0x9F);
            if (length == 0) length = 1;
        }
        if (control)
            append_escaped(out, text.substr(0, length));
        else
            out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}
