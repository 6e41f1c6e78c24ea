// The one place that installs handlers for the signals that end the
// process.  A program registers what must be undone before it dies (the
// report: its temporary files; the bench: the terminal's modes and screen);
// when such a signal comes, the handler runs every registered clean-up and
// then ends the process by that same signal with its default action, so that
// the parent sees why it ended (and a core dump is still made where the
// signal makes one).
//
// Caught: every signal whose default action ends the process and that a
// program can catch: HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE
// ALRM TERM STKFLT XCPU XFSZ VTALRM PROF IO PWR SYS and SIGRTMIN..SIGRTMAX.
// Job control (TSTP, TTIN, TTOU, CONT), WINCH, CHLD and URG are no way out;
// KILL and STOP cannot be caught, so a `kill -9` leaves behind whatever the
// clean-ups would have undone.
//
// Only a signal at its default action when the handlers are installed is
// caught: one ignored when the program started (nohup, a background job)
// stays ignored, and one that something else handles already (a profiler's
// SIGPROF, a sanitizer's SIGSEGV) stays its.  The handler runs on an
// alternate stack of its own, so a stack overflow is cleaned up too.
//
// A clean-up runs inside a signal handler: it may use
// async-signal-safe calls only (unlink, write, tcsetattr, ...) on state
// prepared before it was registered, and must not return to anything else.
#pragma once

// A clean-up to run when a fatal signal arrives.  Async-signal-safe.
using FatalCleanup = void (*)();

// Registers `cleanup`, installing the handlers when it is the first.  A
// clean-up registered twice runs once.  False when the table (8 entries) is
// full; then nothing is installed for it.
bool add_fatal_cleanup(FatalCleanup cleanup);

// Unregisters `cleanup`.  When none is left, every handler installed is
// replaced by what was there before, so the process is as it was found.
void remove_fatal_cleanup(FatalCleanup cleanup);

// Puts `sig` back at its default action, unblocks it and raises it, so that
// a handler ends in the signal's own effect (death by it, or a stop, after
// which this returns).  Async-signal-safe.
void raise_with_default_action(int sig);
