// The process's standard descriptors and standard output, checked the same
// way in every program: descriptors 0, 1 and 2 made open before any file is
// opened, and standard output flushed at the end with a lost write reported.
//
// Error style of support/: nothing here exits or throws; each routine
// returns a status for the caller to act on (the caller picks its exit
// status), after printing the one message the routine owns, if any.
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
