// Number entry as a pure routine over a small buffer: each key code (as
// read_key delivers them) updates the typed text, and Enter either accepts a
// whole number 0 to 65535 or refuses the entry.  The console shows the text
// and the refusal; this part decides.
#pragma once

#include <cstdint>

inline constexpr int number_entry_capacity = 12;

struct NumberEntry {
    char text[number_entry_capacity];  // what the field shows, not terminated
    uint8_t length;
    uint8_t capacity;     // at most number_entry_capacity; set by the caller
    bool skip_scan_code;  // a 0 was read: the next code is a scan code
};

enum class EntryEvent : uint8_t {
    none,      // nothing visible changed
    changed,   // the text changed
    accepted,  // Enter on a valid number: `value` holds it, the text is kept
    refused,   // Enter on anything else: the text is now empty
};

// An empty entry with room for `capacity` characters (1 to
// number_entry_capacity).
NumberEntry make_number_entry(int capacity);

// Feeds one key code.  Digits and other printable characters are added
// while there is room (leading blanks are skipped); Backspace (8) removes
// the last character; Escape (27) and Ctrl-U (21) clear the text; Enter (13
// or 10) on an empty text is skipped, as an empty line.  A 0 and the scan
// code after it (a key without a character code) are ignored, as are other
// control codes.  On Enter the text must be decimal digits, possibly
// followed by blanks, for a value of at most 65535.
EntryEvent number_entry_key(NumberEntry& entry, uint8_t key, uint16_t& value);
