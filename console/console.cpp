// The console operations that the screens call: output into the screen
// model, shown through the terminal layer whenever the program is about to
// wait for or look for a key; key presses kept whole and handed out as PC
// codes; number entry with its message row.  This file owns the one screen model of the program and
// decides when it is shown; the model's routines (screen_model.cpp) change
// it, and the terminal layer (terminal.h) paints what it is handed and reads
// the keys.
#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "console/number_entry.h"
#include "console/screen_model.h"
#include "console/terminal.h"

namespace {

// The one screen of the program.
ScreenModel screen = make_screen_model();

// A key press that key_waiting has taken from the terminal and not yet
// handed out, and the scan code that read_key owes after handing out the 0
// of a key without a character code.  Everything here works on whole key
// presses; only read_key gives out their two codes one at a time.
KeyPress waiting_key{};
bool key_is_waiting = false;
uint8_t owed_scan_code = 0;
bool scan_code_owed = false;

void show()
{
    terminal_show(screen, model_take_changes(screen));
}

// A terminal gone is the end of the program: passed on to main.
[[noreturn]] void terminal_lost()
{
    throw std::runtime_error(terminal_lost_message);
}

// The next key press from the terminal; after a resize or a continue in
// between the screen is shown again (the terminal layer sends all of it
// anew).
KeyPress wait_key()
{
    for (;;) {
        KeyPress press{};
        const TerminalInput input = terminal_wait_key(press);
        if (input == TerminalInput::key) return press;
        if (input == TerminalInput::lost) terminal_lost();
        show();
    }
}

// A key press if one is waiting; resizes and continues met on the way are
// shown.
bool poll_key(KeyPress& press)
{
    for (;;) {
        const TerminalInput input = terminal_poll_key(press);
        if (input == TerminalInput::lost) terminal_lost();
        if (input != TerminalInput::screen_lost) return input == TerminalInput::key;
        show();
    }
}

// The refusal shown by read_unsigned, centred on the row below the field.
constexpr char refusal_text[] = "Enter a whole number from 0 to 65535.";

// Writes the entry's text at the field, blanks out what was there before
// beyond it, and leaves the cursor after the text, or on the last column
// when the text reaches it.  Nothing wraps or scrolls: the field may end on
// column 80 of row 25.
void write_field(const NumberEntry& entry, int column, int row, int shown_length)
{
    for (int i = 0; i < entry.length; ++i) model_put_at(screen, column + i, row, static_cast<uint8_t>(entry.text[i]));
    for (int i = entry.length; i < shown_length; ++i) model_put_at(screen, column + i, row, ' ');
    const int after = column + entry.length;
    model_move(screen, after <= screen_columns ? after : screen_columns, row);
}

// The next key press, whole: the one key_waiting took, else from the
// terminal.  The screen is shown first.
KeyPress next_key()
{
    show();
    if (key_is_waiting) {
        key_is_waiting = false;
        return waiting_key;
    }
    return wait_key();
}

}  // namespace

const char* console_open()
{
    static bool registered = false;
    if (!registered) {
        std::atexit(console_close);
        registered = true;
    }
    // The terminal layer sends the whole screen the first time it is shown.
    return terminal_open();
}

void console_close()
{
    show();
    terminal_close();
}

void show_screen()
{
    show();
}

void clear_screen()
{
    model_clear(screen);
}

void move_cursor(int column, int row)
{
    model_move(screen, column, row);
}

uint8_t get_attribute()
{
    return screen.attribute;
}

void set_attribute(uint8_t attribute)
{
    model_set_attribute(screen, attribute);
}

void put_char(uint8_t character)
{
    model_put(screen, character);
}

void put_text(const char* text)
{
    model_put_text(screen, text);
}

void print_formatted(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    put_text(text);
}

uint16_t read_unsigned()
{
    const int column = screen.column;
    const int row = screen.row;
    // Room up to the right edge, column 80 included.
    NumberEntry entry = make_number_entry(screen_columns - column + 1);
    int shown_length = 0;

    // The refusal goes on the row below the field (above it on the last
    // row); what it covers is put back once a number is accepted.
    const int message_row = row < screen_rows ? row + 1 : row - 1;
    SavedRow covered{};
    bool message_shown = false;

    // A scan code that read_key still owed belongs to a key before the field.
    scan_code_owed = false;
    for (;;) {
        uint16_t value = 0;
        const EntryEvent event = number_entry_key(entry, pc_key(next_key()), value);
        switch (event) {
            case EntryEvent::none:
                break;
            case EntryEvent::changed:
                write_field(entry, column, row, shown_length);
                shown_length = entry.length;
                break;
            case EntryEvent::refused: {
                if (!message_shown) {
                    covered = model_save_row(screen, message_row);
                    message_shown = true;
                }
                const uint8_t saved = screen.attribute;
                model_set_attribute(screen, static_cast<uint8_t>((saved & 0xF0) | 0x04));  // red on this background
                model_move(screen, (screen_columns - static_cast<int>(sizeof refusal_text - 1)) / 2 + 1, message_row);
                model_put_text(screen, refusal_text);
                model_set_attribute(screen, saved);
                write_field(entry, column, row, shown_length);
                shown_length = 0;
                break;
            }
            case EntryEvent::accepted:
                if (message_shown) model_restore_row(screen, covered);
                return value;
        }
    }
}

uint8_t read_key()
{
    if (scan_code_owed) {
        show();
        scan_code_owed = false;
        return owed_scan_code;
    }
    const PcKey key = pc_key(next_key());
    if (key.character == 0) {
        owed_scan_code = key.scan;
        scan_code_owed = true;
    }
    return key.character;
}

uint8_t read_whole_key()
{
    scan_code_owed = false;
    return pc_key(next_key()).character;
}

uint32_t times_stopped()
{
    return terminal_continues();
}

bool key_waiting()
{
    show();
    if (scan_code_owed || key_is_waiting) return true;
    key_is_waiting = poll_key(waiting_key);
    return key_is_waiting;
}
