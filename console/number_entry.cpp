// Number entry's decisions over its small buffer: what each key press does to
// the typed line, and whether Enter accepts it.  The console (read_unsigned)
// shows the text and the refusal.
#include "console/number_entry.h"

NumberEntry make_number_entry(int capacity)
{
    NumberEntry entry{};
    if (capacity < 1) capacity = 1;
    if (capacity > number_entry_capacity) capacity = number_entry_capacity;
    entry.capacity = static_cast<uint8_t>(capacity);
    return entry;
}

namespace {

// The value of the line, or -1 when it is not a whole number 0 to 65535 or
// did not fit the field.
int32_t parse(const NumberEntry& entry)
{
    if (entry.overflow > 0) return -1;
    int end = entry.length;
    while (end > 0 && entry.text[end - 1] == ' ') --end;
    if (end == 0) return -1;
    int32_t value = 0;
    for (int i = 0; i < end; ++i) {
        const char c = entry.text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
        if (value > 0xFFFF) return -1;
    }
    return value;
}

void clear(NumberEntry& entry)
{
    entry.length = 0;
    entry.overflow = 0;
}

}  // namespace

EntryEvent number_entry_key(NumberEntry& entry, PcKey press, uint16_t& value)
{
    const uint8_t key = press.character;
    const bool empty = entry.length == 0 && entry.overflow == 0;
    switch (key) {
        case 0:  // a key without a character code
            return EntryEvent::none;
        case 13:
        case 10: {
            if (empty) return EntryEvent::none;
            const int32_t parsed = parse(entry);
            if (parsed < 0) {
                clear(entry);
                return EntryEvent::refused;
            }
            value = static_cast<uint16_t>(parsed);
            return EntryEvent::accepted;
        }
        case 8:
            if (entry.overflow > 0) {
                --entry.overflow;
                return EntryEvent::none;
            }
            if (empty) return EntryEvent::none;
            --entry.length;
            return EntryEvent::changed;
        case 27:
        case 21:
            if (empty) return EntryEvent::none;
            clear(entry);
            return EntryEvent::changed;
        default:
            break;
    }
    const bool blank = key == ' ' || key == '\t';
    if ((key < 0x20 && !blank) || key == 0x7F) return EntryEvent::none;
    if (blank && empty) return EntryEvent::none;
    if (entry.length >= entry.capacity) {
        // Past the field's room: counted, so that the line is refused.
        if (entry.overflow < UINT32_MAX) ++entry.overflow;
        return EntryEvent::none;
    }
    entry.text[entry.length++] = blank ? ' ' : static_cast<char>(key);
    return EntryEvent::changed;
}
