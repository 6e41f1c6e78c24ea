// The seam between the console's logic and a real terminal.  The program
// links terminal_curses.cpp; a test may link another implementation of these
// routines instead.
//
// The terminal layer owns the terminal: its modes, what it shows, the key
// sequences it sends.  It never writes the screen model; the console
// (console.cpp) owns that and hands over the rows to paint.
#pragma once

#include "console/keys.h"
#include "console/screen_model.h"

// Takes over the terminal; nullptr on success, else why it cannot (the
// terminal is then untouched).
const char* terminal_open();

// Gives the terminal back; does nothing when it is not taken.
void terminal_close();

// Shows the rows of `screen` given in `rows` (bit row - 1), and the cursor;
// on a terminal smaller than 80x25, the part that model_view picks.  All of
// it is sent anew, whatever `rows` says, the first time after the terminal
// was taken over or resized and when that part moved: the terminal layer
// knows what the terminal has lost.  Only cells that differ from what the
// terminal shows are sent.  Returns once the output has been handed to the
// terminal.
void terminal_show(const ScreenModel& screen, uint32_t rows);

// What a read of the keyboard found.
enum class TerminalInput : uint8_t {
    key,          // a key press, in the KeyPress given
    none,         // nothing waiting (terminal_poll_key only)
    screen_lost,  // the terminal changed its size, or the program was stopped
                  // and continued, or Ctrl-L asked for a redraw (something else
                  // wrote over the screen), and has lost what it showed: show
                  // the screen again (terminal_show then sends all of it)
    lost,         // the terminal has gone (hang-up, end of input): nothing more
                  // can be read
};

// How many times the program was stopped and continued so far.
uint32_t terminal_continues();

// Waits for the next key press, resize or continue, or finds the terminal
// gone.
TerminalInput terminal_wait_key(KeyPress& press);

// Takes a key press if one is waiting, without waiting (but for the rest of
// a key's escape sequence, which takes at most the escape delay).
TerminalInput terminal_poll_key(KeyPress& press);
