// Number entry as a pure routine over a small buffer: each key press, whole
// (as the PC reports it), updates the typed line, and Enter either accepts a
// whole number 0 to 65535 or refuses the line.  The console shows the text
// and the refusal; this part decides.
#pragma once

#include <cstdint>

#include "console/keys.h"

// The most a field can show: a whole row.
inline constexpr int number_entry_capacity = 80;

struct NumberEntry {
    char text[number_entry_capacity];  // what the field shows, not terminated
    uint8_t length;
    uint8_t capacity;   // at most number_entry_capacity; set by the caller
    uint32_t overflow;  // characters typed past the field's room (not kept)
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

// Feeds one key press.  Digits and other printable characters are added to
// the line (leading blanks are skipped); what goes past the field's room is
// counted but not shown.  Backspace (8) removes the last character; Escape
// (27) and Ctrl-U (21) clear the line; Enter (13 or 10) on an empty line is
// skipped, as an empty line.  A key without a character code is ignored, as
// are other control codes.  On Enter the
// whole line must be decimal digits, leading zeros allowed, possibly
// followed by blanks, for a value of at most 65535, and it must fit the
// field; anything else is refused and nothing of it is used.
EntryEvent number_entry_key(NumberEntry& entry, PcKey key, uint16_t& value);
