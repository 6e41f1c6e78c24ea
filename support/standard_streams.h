// The process's standard descriptors and standard output, checked the same
// way in every program: descriptors 0, 1 and 2 made open before any file is
// opened, and standard output flushed at the end with a lost write reported.
//
// The error style of each layer, written here once:
// - cordic/, hexagon/, measure/: nothing fails (every input has a result).
// - support/: nothing exits or throws; a routine that can fail returns a
//   status (bool) and, where a reason helps, a message for the caller to
//   print (Output::problem()); flush_standard_output prints the one message
//   it owns itself.
// - port/: as report/ below; nothing in it prints.
// - console/: console_open returns a message (nullptr on success); once the
//   terminal is taken, its loss is the one failure (TerminalInput::lost),
//   passed on to main (console.h); nothing in the console exits.
// - report/: each step returns a status with its message (a bool with a
//   `problem` string, or an optional message); only main prints, under the
//   program's name, and picks the exit status (options.h: 0 pass, 1 the
//   verdict failed, 2 wrong use or bad input, 3 an output not written).
// - app/ and benchmarks/: main prints the message and picks the status.
#pragma once

// Makes sure descriptors 0, 1 and 2 are open, before the program opens
// anything: one the caller closed (`>&-`, `2>&-`) is opened on /dev/null,
// so a file opened later cannot take its number and receive what was meant
// for standard output or standard error.  It is opened the other way round
// (standard input for writing, standard output and error for reading), as a
// closed descriptor was: a write to a closed standard output still fails
// (EBADF) and is reported, instead of vanishing.  False when /dev/null cannot
// be opened; then the program should end at once without writing anything.
bool open_standard_descriptors();

// Flushes standard output (stdio's stdout).  True when everything written
// to it since the start reached it; otherwise prints
// "PROGRAM: cannot write standard output: REASON" to standard error and
// returns false.  REASON is the failing write's error; when stdio dropped
// the data at an earlier failed write, the error the caller's last call left
// in errno.
bool flush_standard_output(const char* program);
