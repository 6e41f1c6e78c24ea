// Fatal signals while the program holds the terminal, for the curses back
// end (terminal_curses.cpp).  The terminal's clean-up is registered with the
// process's one fatal-signal handler (support/fatal_signals.h), which catches
// every signal whose default action ends the process: the clean-up gives the
// terminal back at once, with async-signal-safe calls only, and then the
// handler ends the process by that same signal, so that the parent sees why
// it ended.  Everything the clean-up needs is prepared here beforehand: the
// terminal's modes as they were before any change, a descriptor of its own
// on the terminal that never blocks, and the bytes that leave the
// full-screen state.
//
// This file owns the signals that reach the program while it holds the
// terminal: the fatal ones' clean-up, and job control (TSTP, CONT) with
// resizes (WINCH), below.  The back end owns every other way out (the normal
// quit, a lost terminal), which go through endwin.  None of this touches
// the terminal while the program is not in its foreground process group:
// then a shell owns the terminal's modes and screen.
#pragma once

// Takes the terminal's modes, opens the terminal a second time, makes
// standard output blocking (the flags it had come back with the modes) and
// registers the clean-up (which installs the handlers).  Called once the
// terminal is known to be usable and before anything changes its modes.  Only signals at their default action are
// caught: one ignored when the program started stays ignored, and one that
// something else handles already (a profiler, a sanitizer) stays its.
void arm_fatal_signals();

// Takes from the terminal description the bytes that leave the full-screen
// state (attributes, cursor, keypad, the scroll region as the whole of
// `terminal_rows`, and the alternate screen); on a terminal without an
// alternate screen, `shell_row` (0-based; -1: none) is where the cursor
// goes, a row below what was drawn (past the last row: a new line at the
// bottom).  Called once curses has loaded the description, and again when
// either changes.
void prepare_leaving_sequence(int terminal_rows, int shell_row);

// Unregisters the clean-up (the last one to go puts back the signals' former
// handlers) and closes the second descriptor; called once the terminal has
// been given back.
void disarm_fatal_signals();

// ------------------------------------------------------ job control, resizes
//
// A stop (Ctrl-Z, SIGTSTP) gives the terminal back from its handler, as a
// fatal signal does, and then stops; it is caught whenever it comes, in the
// middle of a screen update behind slow output as well.  Every continue,
// however the program was stopped (SIGSTOP from elsewhere too), puts the
// program's modes and the full-screen state back from its handler, and the
// back end then takes the terminal's size again and repaints all of it.  A
// resize only notes that the size changed.  Each wakes a wait for keys
// through job_control_wake_fd.

// Installs the handlers of SIGWINCH, SIGTSTP and SIGCONT and unblocks them
// (disarm_job_control blocks again those found blocked).  Called before
// curses starts, so that curses leaves them to the program; a stop ignored
// when the program started stays ignored.
void arm_job_control();

// Takes the modes the program runs in and, from the terminal description,
// the bytes that enter the full-screen state; from then on a stop and a
// continue give and take the terminal.  Called once curses has set the
// terminal up.
void prepare_job_control();

// Puts back the handlers there were before; called once the terminal has
// been given back.
void disarm_job_control();

// Whether the screen is lost: a resize or a continue came since the
// program last took it (either way what the terminal showed is gone).
// Taking it clears it; screen_lost_pending only looks.
bool take_screen_lost();
bool screen_lost_pending();

// A descriptor that becomes readable when one of the three signals came;
// clear_job_control_wake empties it.
int job_control_wake_fd();
void clear_job_control_wake();

// Whether the program is in the terminal's foreground process group (or
// the terminal does not say).  Continued in the background (a shell's "bg",
// or the continue that a shell's kill sends before the signal), the program
// shows nothing until it is brought to the foreground, whose continue takes
// the terminal again.
bool terminal_in_foreground();

// How many times the program was continued after a stop (or a stop was
// discarded) so far.
long continues_so_far();

// Brought to the foreground with no continue (a shell's "fg" of a job that
// runs in the background sends none): takes the terminal as a continue
// does, and notes the screen lost.
void take_terminal_in_foreground();
