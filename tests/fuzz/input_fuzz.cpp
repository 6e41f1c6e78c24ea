// libFuzzer target over what the keyboard feeds: number entry, the key
// decoder (typed bytes and escape sequences), the PC key codes and the
// screen's text conversion.  Each input is run through all of them, and
// each is checked against an oracle of its own rather than only for
// crashes.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/key_decoder.h"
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

// The value a typed line stands for, found independently of the entry:
// digits, leading zeros allowed, then blanks, at most 65535; -1 for
// anything else.
long value_of(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return -1;
    for (const char c : text)
        if (c < '0' || c > '9') return -1;
    const size_t first = text.find_first_not_of('0');
    if (first != std::string::npos && text.size() - first > 5) return -1;
    const long value = first == std::string::npos ? 0 : std::strtol(text.c_str() + first, nullptr, 10);
    return value <= 65535 ? value : -1;
}

// Every byte is a key's character code; a 0 takes the byte after it as its
// scan code, a key without a character code.  The line typed is kept here by the rules the
// entry states: on Enter a line that fits the field and is a valid number
// must be accepted with its value, anything else refused; the field shows
// the line as far as it fits and never outgrows its room.
void fuzz_number_entry(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    NumberEntry entry = make_number_entry(1 + data[0] % number_entry_capacity);
    std::string line;
    for (size_t i = 1; i < size; ++i) {
        const uint8_t key = data[i];
        const uint8_t scan = key == 0 && i + 1 < size ? data[++i] : 0;
        uint16_t value = 0;
        const EntryEvent event = number_entry_key(entry, {key, scan}, value);
        check(entry.length <= entry.capacity && entry.capacity <= number_entry_capacity, "field outgrew its room");
        const bool enter = key == 13 || key == 10;
        if (key == 0) {
            // A key without a character code changes nothing.
        } else if (enter) {
            if (line.empty()) {
                check(event == EntryEvent::none, "an empty line was not skipped");
                continue;
            }
            const long expected = line.size() > entry.capacity ? -1 : value_of(line);
            if (expected >= 0) {
                check(event == EntryEvent::accepted, "a valid number was refused");
                check(value == expected, "a number was accepted with the wrong value");
                entry = make_number_entry(entry.capacity);  // the next read starts afresh
            } else {
                check(event == EntryEvent::refused, "an invalid or too long line was accepted");
            }
            line.clear();
        } else if (key == 8) {
            if (!line.empty()) line.pop_back();
        } else if (key == 27 || key == 21) {
            line.clear();
        } else {
            const bool blank = key == ' ' || key == '\t';
            if (((key >= 0x20 && key != 0x7F) || blank) && !(blank && line.empty()))
                line += blank ? ' ' : static_cast<char>(key);
        }
        if (!enter) check(event == EntryEvent::none || event == EntryEvent::changed, "only Enter ends an entry");
        const std::string shown = line.substr(0, entry.capacity);
        check(std::string(entry.text, entry.length) == shown, "the field does not show the line typed");
    }
}

struct Keys {
    std::vector<KeyPress> presses;
    void add(const DecodedKeys& keys)
    {
        for (int i = 0; i < keys.count; ++i) presses.push_back(keys.presses[i]);
    }
};

bool same(const KeyPress& a, const KeyPress& b)
{
    return a.key == b.key && a.character == b.character;
}

// Arbitrary bytes, a pause, then one well-formed character: whatever came
// before, that character is the last key decoded.
void fuzz_key_bytes(const uint8_t* data, size_t size)
{
    static const char32_t characters[] = {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'};
    const char32_t typed = characters[size % 4];
    KeyDecoder decoder = make_key_decoder();
    Keys keys;
    for (size_t i = 0; i < size; ++i) keys.add(decode_key_byte(decoder, data[i]));
    keys.add(end_key_wait(decoder));
    std::string bytes;
    append_utf8(bytes, typed);
    for (const char b : bytes) keys.add(decode_key_byte(decoder, static_cast<unsigned char>(b)));
    keys.add(end_key_wait(decoder));
    check(!keys.presses.empty() && same(keys.presses.back(), {Key::character, typed}),
          "a character typed after stray bytes was lost");
}

// Arbitrary bytes, then a CSI or SS3 sequence well formed by its grammar
// (ESC [ or ESC O, parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F,
// a final byte 0x40-0x7E), then a character.  The sequence ends whatever the
// bytes before left unfinished, exactly as a pause would, and is one key;
// no byte of it comes out as a character of its own; the character after
// it comes out whole.  Two forms end before their grammar does by design
// and are not made here: rxvt's "$" right after the numbers (ESC [2$), and
// ESC [ [, with which the Linux console's F1 to F5 begin.
void fuzz_escape_sequences(const uint8_t* data, size_t size)
{
    if (size < 5) return;
    const size_t split = 1 + data[0] % (size - 4);
    const uint8_t* rest = data + split;
    const size_t rest_size = size - split;
    const bool control = rest[0] & 1;
    std::string sequence = control ? "\x1b[" : "\x1bO";
    const size_t parameters = rest[1] % 40;
    const size_t intermediates = rest[2] % 3;
    size_t next = 4;
    auto byte = [&] { return next < rest_size ? rest[next++] : uint8_t{0}; };
    for (size_t i = 0; i < parameters; ++i) sequence += static_cast<char>(0x30 + byte() % 16);
    for (size_t i = 0; i < intermediates; ++i) {
        char b = static_cast<char>(0x20 + byte() % 16);
        if (b == '$') b = '#';
        sequence += b;
    }
    char final = static_cast<char>(0x40 + byte() % 63);
    if (control && final == '[' && parameters == 0 && intermediates == 0) final = '\\';
    // ESC [ M alone is an X10 mouse report, which takes the next three bytes
    // whatever they are: the character after it would be one of them.
    if (control && final == 'M' && parameters == 0 && intermediates == 0) final = 'N';
    // What a terminal reports rather than a key sends is no key at all: a
    // reply (a private marker first), a focus report (ESC [ I, ESC [ O), an
    // SGR or urxvt mouse report (parameters and M or m), and the markers of
    // a bracketed paste.
    const std::string numbers = sequence.substr(2, parameters);
    const bool report =
        control && intermediates == 0 &&
        ((parameters == 0 && (final == 'I' || final == 'O')) || (parameters > 0 && (final == 'M' || final == 'm')) ||
         (final == '~' && (numbers == "200" || numbers == "201")));
    const bool no_key = report || (control && parameters > 0 && static_cast<unsigned char>(sequence[2]) >= 0x3C);
    sequence += final;
    static const char32_t characters[] = {U'A', U'z', U'\u00E9'};
    const char32_t typed = characters[rest[3] % 3];

    // The bytes before, on their own and ended by a pause.
    KeyDecoder before = make_key_decoder();
    Keys expected;
    for (size_t i = 1; i < split; ++i) expected.add(decode_key_byte(before, data[i]));
    expected.add(end_key_wait(before));

    KeyDecoder decoder = make_key_decoder();
    Keys keys;
    for (size_t i = 1; i < split; ++i) keys.add(decode_key_byte(decoder, data[i]));
    for (const char b : sequence) keys.add(decode_key_byte(decoder, static_cast<unsigned char>(b)));
    std::string bytes;
    append_utf8(bytes, typed);
    for (const char b : bytes) keys.add(decode_key_byte(decoder, static_cast<unsigned char>(b)));
    keys.add(end_key_wait(decoder));

    const size_t n = expected.presses.size();
    const size_t sequence_keys = no_key ? 0 : 1;
    check(keys.presses.size() == n + sequence_keys + 1,
          no_key ? "a report came out as a key" : "an escape sequence did not come out as one key");
    for (size_t i = 0; i < n; ++i)
        check(same(keys.presses[i], expected.presses[i]), "a sequence changed the keys before it");
    if (!no_key) {
        const KeyPress& key = keys.presses[n];
        if (key.key == Key::character) {
            check(!control, "a CSI sequence came out as a character");
            check(key.character != static_cast<unsigned char>(final), "a sequence's final byte came out as a key");
        }
    }
    check(same(keys.presses[n + sequence_keys], {Key::character, typed}), "the character after a sequence was lost");
}

// Five bytes a key press: which key, and a character.  A character keeps its
// code page 437 code or becomes "?", but for the pictures of the control
// codes, which are neither a code nor a scan code; a key without one
// reports 0 and a scan code.
void fuzz_key_codes(const uint8_t* data, size_t size)
{
    const auto is_control_code = [](int code) { return (code >= 0 && code < 0x20) || code == 0x7F; };
    for (size_t i = 0; i + 5 <= size; i += 5) {
        const auto key = static_cast<Key>(data[i] % (static_cast<int>(Key::unknown) + 1));
        uint32_t raw;
        std::memcpy(&raw, data + i + 1, 4);
        const char32_t character = raw % 0x110000;
        const PcKey pc = pc_key({key, character});
        if (key == Key::character && character == 0) {
            check(pc.character == 0 && pc.scan == 3, "NUL is not 0 and 3");
        } else if (key == Key::character && character >= 0x80 && is_control_code(cp437_from_unicode(character))) {
            // A picture of a control code is a key the PC does not have.
            check(pc.character == 0 && pc.scan == 0, "a picture of a control code acted as the control");
        } else if (key == Key::character) {
            check(pc.character != 0 && pc.scan == 0, "a character came without its code");
            if (character < 0x80) {
                check(pc.character == (character == 127 ? 8 : character), "ASCII changed on the way");
            } else {
                check(pc.character == '?' || cp437_to_unicode(pc.character) == character,
                      "a character came back as another");
            }
        } else {
            check(pc.character == 0 || pc.scan == 0, "a key with a character code had a scan code");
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
    fuzz_escape_sequences(data, size);
    fuzz_key_codes(data, size);
    fuzz_text(data, size);
    return 0;
}
