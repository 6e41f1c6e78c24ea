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
// This file owns the fatal signals.  The back end owns every other way out
// (the normal quit, a lost terminal), which go through endwin, and the
// signals that are no way out: job control (TSTP, CONT) and resizes (WINCH).
#pragma once

// Takes the terminal's modes, opens the terminal a second time and registers
// the clean-up (which installs the handlers).  Called once the terminal is known to be usable and before
// anything changes its modes.  Only signals at their default action are
// caught: one ignored when the program started stays ignored, and one that
// something else handles already (a profiler, a sanitizer) stays its.
void arm_fatal_signals();

// Takes from the terminal description the bytes that leave the full-screen
// state (attributes, cursor, keypad and the alternate screen).  Called once
// curses has loaded the description.
void prepare_leaving_sequence();

// Unregisters the clean-up (the last one to go puts back the signals' former
// handlers) and closes the second descriptor; called once the terminal has
// been given back.
void disarm_fatal_signals();
