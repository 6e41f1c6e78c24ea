// cordic-report's command line: the options a run is asked with, the one
// table they are read through (name, argument, help line, check), the check
// of the whole request, the help printed from that table, and the exit
// statuses.  Adding an option is one row of `option_table` in options.cpp,
// a field below, and its use in the run (main.cpp, or for an output form
// its row in outputs.cpp).
#pragma once

#include <optional>
#include <string>

#include "port/dump.h"
#include "port/member.h"
#include "port/vectors.h"
#include "report/explore.h"
#include "report/report.h"

// The exit statuses, as --help, the man page and the README state them.
enum ExitStatus : int {
    exit_success = 0,         // every output written, and the verdict, if any, passed
    exit_verdict_failed = 1,  // a check of the verdict failed
    exit_wrong_use = 2,       // a wrong option or value, an unreadable or malformed input
    exit_output_failed = 3,   // an output could not be written
    exit_out_of_memory = 4,   // the memory ran out
};

// Whether the run is of a member other than the default (--format given and
// not 16/16/14).
bool options_other_member(const struct Options& options);

// Everything the command line asks for.
struct Options {
    std::string csv_path;                               // --csv=FILE ("-": standard output)
    std::string plot_path;                              // --plot=FILE.svg|png
    std::string junit_path;                             // --junit=FILE ("-": standard output)
    std::string github_path;                            // --github-annotations=FILE ("-": standard output)
    std::string gitlab_path;                            // --gitlab-code-quality=FILE ("-": standard output)
    std::string html_path;                              // --html=FILE
    std::string import_path;                            // --import=FILE ("-": standard input)
    NumberBase import_base = NumberBase::automatic;     // --import-format=auto|decimal|hex
    std::string import_steps_path;                      // --import-steps=FILE (a CSV, or a memory files' prefix)
    std::string vectors_path;                           // --vectors=FILE ("-": standard output; readmemh: a prefix)
    VectorsFormat vectors_format = VectorsFormat::csv;  // --vectors-format=
    uint32_t stride = 61;                               // --stride=N: the C header's every Nth angle (odd:
                                                        // every angle bit is 0 in some rows and 1 in others)
    bool stride_given = false;                          // --stride was given
    std::string stride_typed;                           // as given, for its message
    bool vectors_format_given = false;                  // --vectors-format was given
    bool json = false;                                  // --json
    bool help = false;                                  // -h, --help
    bool version = false;                               // --version
    std::optional<CordicFormat> format;                 // --format=W/P/N (none: the default member)
    std::optional<uint32_t> trace_angle;                // --trace=ANGLE, checked against the format's turn
    std::string trace_typed;                            // as typed, for messages
    std::optional<ExploreRange> explore;                // --explore=W[/P[/N]]
    std::optional<double> need_enob;                    // --need-enob=BITS
    std::optional<std::string> fpga_costs_path;         // --fpga-costs=FILE (none: the installed copy, if any)
    ReportRequest request;                              // timing, trace and the verdict's limits
};

// Reads argv through the option table.  On wrong use returns the message
// (without the program's name) and leaves `options` part-filled.
std::optional<std::string> options_parse(int argc, char** argv, Options& options);

// The check of the whole request, after every option is read: what no
// single option can see (two outputs on standard output, an option that
// needs another).  Returns the message of the first fault.
std::optional<std::string> options_check(const Options& options);

// The --help text, from the option table.
std::string options_usage();
