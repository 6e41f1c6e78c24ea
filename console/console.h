// The text console and clock that the test screens run on: an 80x25 screen
// of code page 437 characters with PC colour attributes, a keyboard read key
// by key, and the time of day.  Positions are 1-based: column 1 to 80, row 1
// to 25.
//
// Output calls change the screen; the terminal is brought up to date, in one
// go and with only what changed, whenever the program waits for a key or
// looks for one (read_key, read_unsigned, key_waiting) and when it calls
// show_screen.  So a screen drawn call by call never shows half-drawn, and
// what was written is always on the terminal before the program waits.
//
// Errors: console_open returns why the program cannot run here, as a
// message.  Once the terminal is taken, the one failure is the terminal
// going away (a hang-up, the end of input), which no screen can go on from:
// the read that meets it throws std::runtime_error with
// terminal_lost_message, for main to print after console_close.  Nothing in
// the console exits the program.
#pragma once

#include <cstdint>

// A time of day.  hour is 0 to 23; hundredths 0 to 99.
struct ClockReading {
    uint8_t minute;
    uint8_t hour;
    uint8_t hundredths;
    uint8_t second;
};

inline constexpr const char* terminal_lost_message = "the terminal has gone";

// Takes over the terminal: full screen, keys without echo, colours.  Returns
// nullptr on success, or a one-line description of why the program cannot run
// here (not a terminal, unknown or incapable terminal type); the terminal is
// then untouched.  A terminal of any size will do: one smaller than 80x25
// shows the part of the screen that holds the cursor.
const char* console_open();

// Shows what was written, then gives the terminal back as it was found.
// Safe to call more than once; also runs at exit.  A signal that ends the
// program gives the terminal back without it, from the signal's handler.
void console_close();

// Brings the terminal up to date now: before a long computation, so that what
// was written shows while it runs.
void show_screen();

// Every cell becomes a blank in the current attribute; cursor to (1, 1).
void clear_screen();

// Next output starts at (column, row); a position off the screen leaves the
// cursor where it is.
void move_cursor(int column, int row);

// The PC attribute used by clear_screen, put_char, put_text and
// print_formatted: bits 0-3 foreground, 4-6 background, 7 blink.
uint8_t get_attribute();
void set_attribute(uint8_t attribute);

// One code page 437 character at the cursor; the cursor moves one column on,
// to the next row after column 80, scrolling after row 25.  "\n" goes to
// column 1 of the next row and "\r" to column 1 of this one.
void put_char(uint8_t character);

// UTF-8 text written as put_char writes each of its characters, in code page
// 437; a character that code page 437 lacks shows as "?".
void put_text(const char* text);

// printf-style formatting, then put_text.  Output is at most 511 bytes.
[[gnu::format(printf, 1, 2)]] void print_formatted(const char* format, ...);

// Reads a whole number 0 to 65535 typed at the cursor and ended by Enter.
// Typed characters echo; Backspace deletes, Escape clears; leading blanks and
// empty lines are skipped, leading zeros are allowed.  The line is taken
// whole: anything else (letters, signs, a decimal point, a number above
// 65535, a line longer than the room up to the right edge, column 80
// included) is refused: a short message appears on the row below (above, on
// row 25) and the field is cleared for a new entry.  What is accepted is
// what the field shows.  When a valid number is entered the message row is put back as it
// was.  The Enter is consumed.
uint16_t read_unsigned();

// Waits for one key press and returns its code page 437 character code,
// without echo.  Escape is 27, Enter 13 (a CR LF is one Enter), Backspace 8;
// a character that code page 437 lacks is "?".  A key without a character
// code (arrows, Home, F1, NUL, a sequence the console does not know, ...)
// gives 0, and its PC scan code on the next call.  A resize of the terminal,
// or a stop and continue, is no key press.
uint8_t read_key();

// Waits for one key press and takes all of it: its character code as
// read_key gives it, or 0 for a key without one, whose scan code is taken
// with it (a scan code that read_key still owed is dropped).  For the places
// where any key will do, or where only character codes mean something, so
// that a key without a character code acts once.
uint8_t read_whole_key();

// Whether a key press is waiting for read_key, without taking it.
bool key_waiting();

// How many times the program was stopped (Ctrl-Z, SIGSTOP) and continued
// so far: a measurement of time across which it changed has the time
// stopped in it.
uint32_t times_stopped();

// The local time of day, to the hundredth of a second.
void read_clock(ClockReading& reading);
