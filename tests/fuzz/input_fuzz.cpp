// libFuzzer target over what the keyboard feeds: number entry, the typed-
// byte decoder, the PC key codes and the screen's text conversion.  Each
// input is run through all four, and each is checked against an oracle of
// its own rather than only for crashes.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/cp437.h"
#include "console/keys.h"
#include "console/number_entry.h"
#include "console/screen_model.h"
#include "tests/utf8.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "input_fuzz: %s\n", what);
    std::abort();
}

void check(bool holds, const char* what)
{
    if (!holds) fail(what);
}

// The value a field's text stands for, found independently of the entry:
// digits with trailing blanks, at most 65535; -1 for anything else.
long value_of(const NumberEntry& entry)
{
    std::string text(entry.text, entry.length);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty() || text.size() > 12) return -1;
    for (const char c : text)
        if (c < '0' || c > '9') return -1;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value <= 65535 ? value : -1;
}

// Every byte is a key code.  A valid number in the field must be accepted
// with its value, anything else refused, and the field never outgrows its
// room.
void fuzz_number_entry(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    NumberEntry entry = make_number_entry(1 + data[0] % number_entry_capacity);
    for (size_t i = 1; i < size; ++i) {
        const uint8_t key = data[i];
        const bool enter = (key == 13 || key == 10) && !entry.skip_scan_code;
        const long expected = enter ? value_of(entry) : 0;
        const uint8_t length_before = entry.length;
        uint16_t value = 0;
        const EntryEvent event = number_entry_key(entry, key, value);
        check(entry.length <= entry.capacity && entry.capacity <= number_entry_capacity, "field outgrew its room");
        for (int k = 0; k < entry.length; ++k)
            check(static_cast<uint8_t>(entry.text[k]) >= 0x20 && entry.text[k] != 0x7F, "control code in the field");
        if (!enter) {
            check(event == EntryEvent::none || event == EntryEvent::changed, "only Enter ends an entry");
            continue;
        }
        if (length_before == 0) {
            check(event == EntryEvent::none, "an empty line was not skipped");
        } else if (expected >= 0) {
            check(event == EntryEvent::accepted, "a valid number was refused");
            check(value == expected, "a number was accepted with the wrong value");
            entry = make_number_entry(entry.capacity);  // the next read starts afresh
        } else {
            check(event == EntryEvent::refused, "an invalid entry was accepted");
            check(entry.length == 0, "a refused entry was not cleared");
        }
    }
}

// Arbitrary bytes, then one well-formed character: whatever came before,
// that character is the last one decoded.
void fuzz_key_bytes(const uint8_t* data, size_t size)
{
    static const char32_t characters[] = {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'};
    const char32_t typed = characters[size % 4];
    std::string bytes(reinterpret_cast<const char*>(data), size);
    append_utf8(bytes, typed);
    KeyByteDecoder decoder{};
    char32_t last = 0;
    bool any = false;
    for (const char b : bytes) {
        char32_t c;
        if (decode_key_byte(decoder, static_cast<unsigned char>(b), c)) {
            last = c;
            any = true;
        }
    }
    check(any && last == typed, "a character typed after stray bytes was lost");
}

// Five bytes a key press: which key, and a character.
void fuzz_key_codes(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 5 <= size; i += 5) {
        const auto key = static_cast<Key>(data[i] % (static_cast<int>(Key::f12) + 1));
        uint32_t raw;
        std::memcpy(&raw, data + i + 1, 4);
        const char32_t character = raw % 0x110000;
        uint8_t codes[2] = {0xEE, 0xEE};
        const int count = pc_key_codes({key, character}, codes);
        check(count >= 0 && count <= 2, "more than two codes for a key");
        if (key == Key::character) {
            check(count <= 1, "a character gave two codes");
            if (character < 0x80) {
                check(count == 1 && codes[0] == (character == 127 ? 8 : character), "ASCII changed on the way");
            } else if (count == 1) {
                check(cp437_to_unicode(codes[0]) == character, "a character came back as another");
            }
        } else {
            check(count == 1 || (count == 2 && codes[0] == 0), "a key without a character did not lead with 0");
        }
    }
}

// Any bytes as text: the conversion gives no more bytes than it took, and
// the screen keeps its cursor on the screen.
void fuzz_text(const uint8_t* data, size_t size)
{
    uint8_t out[4096];
    const size_t length = size < sizeof out ? size : sizeof out;
    check(cp437_from_utf8(reinterpret_cast<const char*>(data), length, out) <= length, "text grew in conversion");
    std::string text(reinterpret_cast<const char*>(data), size);
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    ScreenModel screen = make_screen_model();
    model_move(screen, 1 + size % 80, 1 + size % 25);
    model_put_text(screen, text.c_str());
    check(screen.column >= 1 && screen.column <= screen_columns && screen.row >= 1 && screen.row <= screen_rows,
          "the cursor left the screen");
    check(screen.changed_rows < (1u << screen_rows), "a row past the screen was marked");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) fail("no C.UTF-8 locale");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_number_entry(data, size);
    fuzz_key_bytes(data, size);
    fuzz_key_codes(data, size);
    fuzz_text(data, size);
    return 0;
}
