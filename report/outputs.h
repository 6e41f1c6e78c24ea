// The report's outputs, one table: each form the report is written in, the
// option that asks for it, the files it writes, whether it may go to
// standard output, and its writer.  The table drives the check that no two
// outputs land in one file, the order in which the run opens, writes and
// commits them (each file's temporary is listed for the fatal-signal
// clean-up as it is opened), and --help's line on standard output.
//
// To add a form: a row of `outputs_table` (outputs.cpp), the option that
// asks for it (options.cpp) and its writer in a file of its own, as
// table.cpp, json.cpp, csv.cpp and plot.cpp are.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

class Output;
struct Options;
struct Report;

struct OutputForm {
    // The option that asks for it ("--csv"); nullptr for the table, which
    // is written whenever no other form takes standard output.
    const char* option;
    // How messages name it on standard output ("--csv=-"); nullptr: it
    // never goes there.
    const char* on_standard_output;
    // The paths it writes for these options ("-": standard output), in
    // the order its writer fills them; none when it is not asked for.
    std::vector<std::string> (*paths)(const Options& options);
    // Why these options cannot be written in this form, beyond what its
    // option's own check sees; nullopt when they can.
    std::optional<std::string> (*check)(const Options& options);
    // Writes the report to `outs`, one for each of its paths.  False with
    // `problem` set; what it wrote is then not committed.
    bool (*write)(const Report& report, const Options& options, std::span<Output* const> outs, std::string& problem);
    // Whether its writer reads every figure of the step sweep's rows (the
    // table prints only some: a run that writes no form that reads them
    // all leaves the rest uncomputed).
    bool whole_sweep;
};

// The forms, in the order the run opens, writes and commits them (standard
// output first, whichever form it holds).
std::span<const OutputForm> outputs_table();

// Whether the table goes to standard output: no other form takes it.
bool outputs_table_on_standard_output(const Options& options);

// One file a run writes: which option names it, and where.
struct OutputPath {
    const char* option;  // "--csv"
    std::string path;    // as given ("-": standard output)
};

// The files the options name, in the table's order (for
// --vectors-format=readmemh each memory file, the prefix and its suffix);
// standard output and the options not given are left out.
std::vector<OutputPath> outputs_paths(const Options& options);

// The forms that can take standard output, as messages name them, the last
// two joined by `conjunction`: "--json, --csv=- or --vectors=-".
std::string outputs_on_standard_output(const char* conjunction);

// The outputs' part of the request's check: at most one form on standard
// output, then each form's own check.  Returns the first fault.
std::optional<std::string> outputs_check(const Options& options);

// Whether two outputs, however spelled (a link, "..", /dev/stdout), would
// land in one file and lose one of them: compared by the files they
// resolve to.  Returns "A and B are the same file" for the first such pair.
std::optional<std::string> outputs_same_file(const Options& options);
