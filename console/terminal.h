// The seam between the console's logic and a real terminal.  The program
// links terminal_curses.cpp; a test may link another implementation of these
// routines instead.
#pragma once

#include "console/keys.h"
#include "console/screen_model.h"

// Takes over the terminal; nullptr on success, else why it cannot (the
// terminal is then untouched).
const char* terminal_open();

// Gives the terminal back; does nothing when it is not taken.
void terminal_close();

// Shows the rows of `screen` marked changed, and the cursor, and clears the
// marks.  Returns once the output has been handed to the terminal.
void terminal_show(ScreenModel& screen);

// Waits for the next key press.  A resize is handled here (the screen is
// drawn again) and is no key press.  If the terminal has gone away the
// program ends here.
KeyPress terminal_wait_key();

// Takes a key press if one is waiting; false if none is.
bool terminal_poll_key(KeyPress& press);
