// Terminal bytes to key presses: the escape sequence grammar, the tables of
// what common terminals send, and typed characters in the locale.  The
// terminal layer feeds the bytes and the pauses; keys.cpp turns the key
// presses into PC codes.
#include "console/key_decoder.h"

#include <cstdlib>
#include <cstring>

#include "console/cp437.h"

namespace {

// Where an escape sequence has got to.
enum Stage : uint8_t {
    idle,           // no sequence
    escape,         // ESC
    control,        // ESC [ and what follows: CSI parameters, intermediates, final
    single_shift,   // ESC O and what follows, by the same grammar
    table_only,     // past the grammar's end, still the beginning of a table entry
    mouse,          // the three bytes of an X10 mouse report, after ESC [ M
    string,         // the text of a string the terminal sends (OSC, DCS, APC, PM, SOS)
    string_escape,  // an ESC in such a string: ST (ESC \) if a backslash follows
    string_lead,    // a 0xC2 in such a string in UTF-8: ST (U+009C) if 0x9C follows
};

// The 8-bit control codes that begin what their 7-bit forms (ESC and a
// letter) begin, and ST, which ends a string.
constexpr unsigned char csi_8bit = 0x9B;
constexpr unsigned char ss3_8bit = 0x8F;
constexpr unsigned char st_8bit = 0x9C;

// ESC and one of these begins a string: OSC (ESC ]), DCS (ESC P), APC
// (ESC _), PM (ESC ^) and SOS (ESC X).  Their 8-bit forms are 0x40 more.
constexpr bool begins_string(unsigned char letter)
{
    return letter == ']' || letter == 'P' || letter == '_' || letter == '^' || letter == 'X';
}

constexpr KeyPress key(Key k)
{
    return {k, 0};
}

constexpr KeyPress character(char32_t c)
{
    return {Key::character, c};
}

constexpr KeyPress unknown_key = key(Key::unknown);

// CSI n ~: the VT220 editing and function keys, as xterm, the Linux console,
// tmux and screen send them (1 and 4 Home and End, as Find and Select
// stand), and rxvt (7 and 8 Home and End).  rxvt ends the same numbers with
// ^ (Ctrl), @ (Ctrl-Shift) or $ (Shift) instead of ~; xterm puts the
// modifiers in a second parameter (ESC [6;5~), which is not looked at.
struct NumberedKey {
    uint16_t number;
    Key key;
};

constexpr NumberedKey numbered_keys[] = {
    {1, Key::home},      {2, Key::insert}, {3, Key::del},  {4, Key::end},  {5, Key::page_up},
    {6, Key::page_down}, {7, Key::home},   {8, Key::end},  {11, Key::f1},  {12, Key::f2},
    {13, Key::f3},       {14, Key::f4},    {15, Key::f5},  {17, Key::f6},  {18, Key::f7},
    {19, Key::f8},       {20, Key::f9},    {21, Key::f10}, {23, Key::f11}, {24, Key::f12},
};

// Sequences ended by a letter or symbol: xterm's cursor keys and F1 to F4
// (ESC [A or, in application mode, ESC OA; with modifiers ESC [1;5A), rxvt's
// Shift (ESC [a) and Ctrl (ESC Oa) arrows, and the keypad in application
// mode, whose digits and operators are characters.
constexpr uint8_t after_csi = 1;
constexpr uint8_t after_ss3 = 2;
constexpr uint8_t after_either = after_csi | after_ss3;

struct FinalKey {
    char final;
    uint8_t introducers;
    KeyPress press;
};

constexpr FinalKey final_keys[] = {
    {'A', after_either, key(Key::up)},
    {'B', after_either, key(Key::down)},
    {'C', after_either, key(Key::right)},
    {'D', after_either, key(Key::left)},
    {'H', after_either, key(Key::home)},
    {'F', after_either, key(Key::end)},
    {'E', after_either, key(Key::keypad_centre)},
    {'G', after_csi, key(Key::keypad_centre)},
    {'P', after_either, key(Key::f1)},
    {'Q', after_either, key(Key::f2)},
    {'R', after_either, key(Key::f3)},
    {'S', after_either, key(Key::f4)},
    {'Z', after_csi, key(Key::shift_tab)},
    {'a', after_either, key(Key::up)},
    {'b', after_either, key(Key::down)},
    {'c', after_either, key(Key::right)},
    {'d', after_either, key(Key::left)},
    {'M', after_ss3, key(Key::enter)},
    {'I', after_ss3, character(U'\t')},
    {'X', after_ss3, character(U'=')},
    {'j', after_ss3, character(U'*')},
    {'k', after_ss3, character(U'+')},
    {'l', after_ss3, character(U',')},
    {'m', after_ss3, character(U'-')},
    {'n', after_ss3, character(U'.')},
    {'o', after_ss3, character(U'/')},
    {'p', after_ss3, character(U'0')},
    {'q', after_ss3, character(U'1')},
    {'r', after_ss3, character(U'2')},
    {'s', after_ss3, character(U'3')},
    {'t', after_ss3, character(U'4')},
    {'u', after_ss3, character(U'5')},
    {'v', after_ss3, character(U'6')},
    {'w', after_ss3, character(U'7')},
    {'x', after_ss3, character(U'8')},
    {'y', after_ss3, character(U'9')},
};

// Whole sequences that the grammar alone would end too early: the Linux
// console's F1 to F5, whose ESC [ [ is a complete CSI sequence by itself.
constexpr KeySequence whole_sequences[] = {
    {"\x1b[[A", 4, key(Key::f1)}, {"\x1b[[B", 4, key(Key::f2)}, {"\x1b[[C", 4, key(Key::f3)},
    {"\x1b[[D", 4, key(Key::f4)}, {"\x1b[[E", 4, key(Key::f5)},
};

// What the grammar makes of the byte just read.
enum class Grammar { continuing, complete, invalid };

// ESC [ (or ESC O), then parameter bytes 0x30-0x3F, intermediate bytes
// 0x20-0x2F, and one final byte 0x40-0x7E.  rxvt ends its Shift keys with
// "$" (ESC [2$), which the grammar would take for an intermediate: a "$"
// right after plain digits ends the sequence.
Grammar advance_grammar(KeyDecoder& d, unsigned char byte)
{
    switch (d.stage) {
        case escape:
            if (byte == '[') {
                d.stage = control;
                return Grammar::continuing;
            }
            if (byte == 'O') {
                d.stage = single_shift;
                return Grammar::continuing;
            }
            return Grammar::invalid;
        case control:
        case single_shift: {
            const bool first = d.length == 3;  // ESC, the introducer, this byte
            if (byte >= 0x30 && byte <= 0x3F) {
                if (d.intermediates) return Grammar::invalid;
                if (first && byte >= 0x3C) d.private_marker = true;
                if (byte <= '9' && !d.parameter_ended) {
                    const int value = d.parameter * 10 + (byte - '0');
                    d.parameter = static_cast<uint16_t>(value > 9999 ? 9999 : value);
                    d.digits = true;
                } else {
                    d.parameter_ended = true;
                }
                return Grammar::continuing;
            }
            if (byte >= 0x20 && byte <= 0x2F) {
                if (byte == '$' && d.stage == control && d.digits && !d.parameter_ended && !d.intermediates)
                    return Grammar::complete;
                d.intermediates = true;
                return Grammar::continuing;
            }
            if (byte >= 0x40 && byte <= 0x7E) return Grammar::complete;
            return Grammar::invalid;
        }
        default:
            return Grammar::invalid;
    }
}

// The key of a complete CSI or SS3 sequence ended by `final`.
KeyPress interpret(const KeyDecoder& d, unsigned char final)
{
    if (d.private_marker || d.intermediates) return unknown_key;
    if (d.stage == control && (final == '~' || final == '^' || final == '@' || final == '$')) {
        for (const NumberedKey& k : numbered_keys)
            if (k.number == d.parameter) return key(k.key);
        return unknown_key;
    }
    const uint8_t introducer = d.stage == control ? after_csi : after_ss3;
    for (const FinalKey& k : final_keys)
        if (static_cast<unsigned char>(k.final) == final && (k.introducers & introducer)) return k.press;
    return unknown_key;
}

// How the bytes read so far stand against a table of whole sequences.
struct TableMatch {
    const KeyPress* exact;  // an entry of exactly these bytes
    bool longer;            // an entry that begins with them and goes on
};

void match_table(const KeyDecoder& d, const KeySequence* table, size_t count, TableMatch& match)
{
    if (d.overlong) return;
    for (size_t i = 0; i < count; ++i) {
        const KeySequence& s = table[i];
        if (s.length < d.length || std::memcmp(s.bytes, d.sequence, d.length) != 0) continue;
        if (s.length == d.length) {
            if (!match.exact) match.exact = &s.press;
        } else {
            match.longer = true;
        }
    }
}

void push(DecodedKeys& out, KeyPress press)
{
    out.presses[out.count++] = press;
}

// The markers a terminal puts around pasted text in its bracketed paste
// mode, ESC [200~ and ESC [201~: no key presses.  What comes between them
// is typed keys.
bool is_paste_marker(const KeyDecoder& d, unsigned char final)
{
    return d.stage == control && final == '~' && !d.private_marker && !d.intermediates && !d.parameter_ended &&
           (d.parameter == 200 || d.parameter == 201);
}

void reset_sequence(KeyDecoder& d)
{
    d.stage = idle;
    d.length = 0;
    d.overlong = false;
    d.private_marker = false;
    d.intermediates = false;
    d.parameter = 0;
    d.digits = false;
    d.parameter_ended = false;
    d.has_shorter = false;
    d.mouse_bytes = 0;
    d.string_text = false;
}

// The key a sequence stands for when it ends before its grammar or its
// table entry is complete: the complete key it began with, Escape for an
// ESC alone, and otherwise one key without a character code.
KeyPress abandoned(const KeyDecoder& d)
{
    if (d.has_shorter) return d.shorter;
    if (d.stage == escape) return character(27);
    return unknown_key;
}

// What a sequence cut short by the escape delay comes to: a string or a
// mouse report is no key (an ESC P with nothing after it was Alt-P);
// anything else is abandoned.
bool cut_short(const KeyDecoder& d, KeyPress& press)
{
    if (d.stage == mouse || d.stage == string_escape || d.stage == string_lead || (d.stage == string && d.string_text))
        return false;
    press = d.stage == string ? unknown_key : abandoned(d);
    return true;
}

// What the terminal reports that no key sends: a mouse report in the SGR
// (ESC [ < ... M or m) or urxvt (ESC [ b;x;y M) form, a focus report (ESC [ I,
// ESC [ O), and its replies to queries, which carry a private marker.
bool is_report(const KeyDecoder& d, unsigned char final)
{
    if (d.stage != control) return false;
    if (d.private_marker) return true;
    if (d.intermediates) return false;
    const bool bare = d.length == 3;  // ESC [ and the final
    return (bare && (final == 'I' || final == 'O')) || (!bare && (final == 'M' || final == 'm'));
}

// Begins the sequence or string that the 8-bit control `code` introduces,
// as its 7-bit form would; false for a code that introduces none.
bool begin_8bit_control(KeyDecoder& d, char32_t code)
{
    if (code == csi_8bit || code == ss3_8bit) {
        d.stage = code == csi_8bit ? control : single_shift;
        d.sequence[0] = 0x1B;
        d.sequence[1] = code == csi_8bit ? '[' : 'O';
        d.length = 2;
        return true;
    }
    if (code >= 0x80 && code <= 0x9F && begins_string(static_cast<unsigned char>(code - 0x40))) {
        d.stage = string;
        d.string_text = true;
        return true;
    }
    return code == st_8bit;  // an ST outside any string: nothing
}

// A byte outside any escape sequence.
void start_or_character(KeyDecoder& d, unsigned char byte, DecodedKeys& out)
{
    if (byte == 0x1B) {
        // A character begun is dropped: ESC cannot go on with it.
        d.state = mbstate_t{};
        d.character_pending = false;
        d.after_carriage_return = false;
        d.stage = escape;
        d.sequence[0] = byte;
        d.length = 1;
        return;
    }
    if (d.after_carriage_return) {
        d.after_carriage_return = false;
        if (byte == '\n' && !d.character_pending) return;
    }
    for (;;) {
        const char c = static_cast<char>(byte);
        wchar_t wide = 0;
        const size_t result = std::mbrtowc(&wide, &c, 1, &d.state);
        if (result == static_cast<size_t>(-2)) {
            d.character_pending = true;
            return;
        }
        const bool restart = result == static_cast<size_t>(-1) && d.character_pending;
        d.state = mbstate_t{};
        d.character_pending = false;
        if (restart) continue;  // the byte may begin a character of its own
        if (result == static_cast<size_t>(-1)) {
            // With no locale to decode them (LANG=C), the bytes 128 to 255
            // are keys whose PC code is the byte itself, but for the 8-bit
            // controls that begin a sequence or a string.
            if (byte >= 0x80 && MB_CUR_MAX == 1 && !begin_8bit_control(d, byte))
                push(out, character(cp437_to_unicode(byte)));
            return;
        }
        if (begin_8bit_control(d, static_cast<char32_t>(wide))) return;
        push(out, character(static_cast<char32_t>(wide)));
        d.after_carriage_return = wide == L'\r';
        return;
    }
}

// A byte outside any escape sequence, right after an ESC or not.  ESC and
// then at once a character (Alt and a key, as terminals send it) is one key
// without a character code, whichever character it was, however many bytes
// it takes; if none comes of the bytes after the ESC, that too is one such
// key.
void character_byte(KeyDecoder& d, unsigned char byte, DecodedKeys& out)
{
    const int before = out.count;
    start_or_character(d, byte, out);
    if (!d.alt) return;
    if (out.count > before) {
        out.presses[out.count - 1] = unknown_key;
        d.alt = false;
    } else if (!d.character_pending) {
        push(out, unknown_key);
        d.alt = false;
    }
}

}  // namespace

KeyDecoder make_key_decoder(const KeySequence* extra, size_t extra_count)
{
    KeyDecoder d{};
    d.extra = extra;
    d.extra_count = extra ? extra_count : 0;
    return d;
}

DecodedKeys decode_key_byte(KeyDecoder& d, unsigned char byte)
{
    DecodedKeys out{};
    if (d.stage == idle) {
        character_byte(d, byte, out);
        return out;
    }
    if (d.stage == mouse) {
        // The button and the two coordinates, each 32 more than its value,
        // so a byte of any value from 32 up.  A control byte cannot be one
        // of them: the report was cut short, as by a pause, and the byte
        // starts afresh.
        if (byte < 0x20) {
            reset_sequence(d);
            return decode_key_byte(d, byte);
        }
        if (--d.mouse_bytes == 0) reset_sequence(d);
        return out;
    }
    if (d.stage == string || d.stage == string_escape || d.stage == string_lead) {
        // However long, a string is no key; it ends at ST (ESC and a
        // backslash, or its 8-bit form: 0x9C where bytes are characters of
        // their own, U+009C in UTF-8) or BEL, and CAN or SUB cancel it.  An
        // ESC that does not begin ST ends the string and begins a sequence
        // of its own.
        const bool after_escape = d.stage == string_escape;
        const bool st_8 = byte == st_8bit && (MB_CUR_MAX == 1 || d.stage == string_lead);
        if ((after_escape && byte == '\\') || byte == 0x07 || byte == 0x18 || byte == 0x1A || st_8) {
            reset_sequence(d);
            return out;
        }
        if (after_escape) {
            // A second ESC leaves the first one as a pause would (the
            // string cut short, no key) and begins the sequence itself.
            reset_sequence(d);
            d.stage = escape;
            d.sequence[0] = 0x1B;
            d.length = 1;
            return byte == 0x1B ? out : decode_key_byte(d, byte);
        }
        if (byte == 0x1B && !d.string_text) {
            // ESC P and at once an ESC: Alt-P, as a pause would leave it,
            // and the ESC begins a sequence.
            push(out, unknown_key);
            reset_sequence(d);
            d.stage = escape;
            d.sequence[0] = 0x1B;
            d.length = 1;
            return out;
        }
        d.string_text = true;
        d.stage = byte == 0x1B ? string_escape : byte == 0xC2 && MB_CUR_MAX > 1 ? string_lead : string;
        return out;
    }
    if (d.length < sizeof d.sequence)
        d.sequence[d.length++] = byte;
    else
        d.overlong = true;

    const Grammar grammar = d.stage == table_only ? Grammar::invalid : advance_grammar(d, byte);
    TableMatch match{nullptr, false};
    match_table(d, whole_sequences, sizeof whole_sequences / sizeof whole_sequences[0], match);
    match_table(d, d.extra, d.extra_count, match);
    if (d.stage == escape && begins_string(byte) && !match.exact && !match.longer) {
        // A string, unless the terminal's own keys begin so (a VT52's F1 is
        // ESC P).
        d.stage = string;
        return out;
    }

    // The sequence as the built-in tables read it, else as the terminal's
    // own table does.
    KeyPress complete = unknown_key;
    bool is_complete = false;
    if (grammar == Grammar::complete) {
        complete = interpret(d, byte);
        if (complete.key == Key::unknown && match.exact) complete = *match.exact;
        is_complete = true;
    } else if (match.exact) {
        complete = *match.exact;
        is_complete = true;
    }

    if (match.longer) {
        // Wait for the longer entry; keep the complete key in case it does
        // not come.
        if (is_complete) {
            d.has_shorter = true;
            d.shorter = complete;
        }
        if (grammar != Grammar::continuing) d.stage = table_only;
        return out;
    }
    if (grammar == Grammar::complete && d.stage == control && byte == 'M' && d.length == 3 && !match.exact) {
        // X10's mouse report: ESC [ M, then three bytes of any value.
        d.stage = mouse;
        d.mouse_bytes = 3;
        return out;
    }
    if (is_complete) {
        const bool nothing = grammar == Grammar::complete && (is_paste_marker(d, byte) || is_report(d, byte));
        if (!nothing) push(out, complete);
        reset_sequence(d);
        return out;
    }
    if (grammar == Grammar::continuing) return out;

    // An ESC and then at once a byte that begins no sequence: Alt and a key.
    if (d.stage == escape && byte != 0x1B) {
        reset_sequence(d);
        d.alt = true;
        character_byte(d, byte, out);
        return out;
    }
    // The byte belongs to no sequence: what came before ends here, and the
    // byte starts afresh.
    push(out, abandoned(d));
    reset_sequence(d);
    character_byte(d, byte, out);
    return out;
}

KeyWait key_decoder_wait(const KeyDecoder& d)
{
    if (d.stage != idle || d.alt) return KeyWait::sequence;
    if (d.after_carriage_return) return KeyWait::line_feed;
    return KeyWait::nothing;
}

DecodedKeys end_key_wait(KeyDecoder& d)
{
    DecodedKeys out{};
    if (d.stage != idle) {
        KeyPress press{};
        if (cut_short(d, press)) push(out, press);
        reset_sequence(d);
    }
    if (d.alt) {
        // ESC and part of a character: one key all the same.
        push(out, unknown_key);
        d.alt = false;
        d.state = mbstate_t{};
        d.character_pending = false;
    }
    d.after_carriage_return = false;
    return out;
}
