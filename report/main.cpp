// cordic-report: the accuracy and speed of the fixed-point CORDIC sine and
// cosine over every input, in one run; and the tool that checks a port of
// the routine against it.  main reads the request (options.h) and hands it
// to run, which reads the inputs, opens every output (outputs.h), computes
// the report, writes it and gives the verdict's exit status.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "port/import.h"
#include "port/steps.h"
#include "report/options.h"
#include "report/outputs.h"
#include "report/report.h"
#include "support/output.h"
#include "support/standard_streams.h"

namespace {

void complain(const std::string& message)
{
    std::fprintf(stderr, "cordic-report: error: %s\n", message.c_str());
}

int usage_error(const std::string& message)
{
    complain(message);
    std::fprintf(stderr, "Try 'cordic-report --help' for more information.\n");
    return exit_wrong_use;
}

// --help and --version: one text to standard output, checked.
int print_and_exit(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    // Its message begins as every other of the report's errors does.
    return flush_standard_output("cordic-report: error") ? exit_success : exit_output_failed;
}

// Reads the import from `path` ('-': standard input).  False with
// `problem` set.
bool load_import(const std::string& path, const std::string& name, NumberBase base, Results& results,
                 std::string& problem)
{
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "r");
    if (!in) {
        problem = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = import_read(in, name, base, results, problem);
    if (in != stdin) std::fclose(in);
    return ok;
}

// One form of the report with the outputs it writes to: standard output or
// its own files, opened (each file's temporary created beside it).
struct OpenedForm {
    const OutputForm* form;
    std::vector<Output*> outs;                   // one for each of the form's paths
    std::vector<std::unique_ptr<Output>> files;  // those that are files
    bool written = true;                         // false: the writer failed, nothing is committed
};

// Everything that can be found wrong is found before the work: the import
// is read and checked, and every output is opened.  Then the report is
// computed, each form written, every output committed (standard output
// first, then the files in the table's order), and the verdict gives the
// status.
int run(const Options& options)
{
    ReportInputs inputs;
    Results imported;
    if (!options.import_path.empty()) {
        inputs.import_name = options.import_path == "-" ? "standard input" : options.import_path;
        std::string problem;
        if (!load_import(options.import_path, inputs.import_name, options.import_base, imported, problem)) {
            complain(problem);
            return exit_wrong_use;
        }
        inputs.imported = &imported;
    }
    PortSteps port_steps;
    if (!options.import_steps_path.empty()) {
        std::string problem;
        if (!steps_read(options.import_steps_path, options.import_base, port_steps, problem)) {
            complain(problem);
            return exit_wrong_use;
        }
        inputs.port_steps = &port_steps;
        inputs.steps_name = options.import_steps_path;
        if (options.request.max_error && !inputs.imported && !steps_results(port_steps)) {
            complain("--max-error measures the imported routine's results, and " + options.import_steps_path +
                     " gives no angle both a sine and a cosine; give them, or --import=FILE");
            return exit_wrong_use;
        }
    }
    Output standard_output;
    standard_output.open("-");
    std::vector<OpenedForm> opened;
    bool all_open = true;
    for (const OutputForm& form : outputs_table()) {
        OpenedForm o{&form, {}, {}};
        for (const std::string& path : form.paths(options)) {
            if (path == "-") {
                o.outs.push_back(&standard_output);
                continue;
            }
            auto file = std::make_unique<Output>();
            if (!file->open(path)) {
                complain(file->problem());  // the form's first file that fails is enough to say why
                all_open = false;
                break;
            }
            o.outs.push_back(file.get());
            o.files.push_back(std::move(file));
        }
        if (!o.outs.empty()) opened.push_back(std::move(o));
    }
    if (!all_open) return exit_output_failed;

    const Report report = report_build(options.request, inputs);
    bool written = true;
    for (OpenedForm& o : opened) {
        std::string problem;
        if (o.form->write(report, options, o.outs, problem)) continue;
        complain(problem);
        o.written = written = false;
    }
    auto finish = [&](Output& out) {
        if (out.commit()) return;
        complain(out.problem());
        written = false;
    };
    finish(standard_output);
    for (const OpenedForm& o : opened)
        if (o.written)
            for (const auto& file : o.files) finish(*file);
    for (const std::string& line : report.verdict.failures) complain("verdict: " + line);
    // Differences let pass by --allow-difference are said, not hidden.
    if (const auto& a = report.verdict.agreement; a && a->passed && a->differing)
        std::fprintf(stderr,
                     "cordic-report: warning: %" PRIu32 " of %" PRIu32
                     " angles differ, by up to %d unit%s from the engine, within --allow-difference=%s\n",
                     a->differing, a->compared, a->largest_difference_units,
                     a->largest_difference_units == 1 ? "" : "s", a->allowed->typed.c_str());
    if (!written) return exit_output_failed;
    return report.verdict.passed() ? exit_success : exit_verdict_failed;
}

}  // namespace

int main(int argc, char** argv)
{
    cordic_init();
    if (!open_standard_descriptors()) return exit_output_failed;
    Options options;
    if (const auto problem = options_parse(argc, argv, options)) return usage_error(*problem);
    if (const auto problem = options_check(options)) return usage_error(*problem);
    if (options.help) return print_and_exit(options_usage());
    if (options.version) return print_and_exit("cordic-report " CORDIC_VERSION "\n");
    // Memory that runs out (a limit on the address space, a file far larger
    // than any dump) ends the run with its reason and a status of its own,
    // the outputs' temporaries removed as the stack unwinds.
    try {
        return run(options);
    } catch (const std::bad_alloc&) {
        complain("out of memory (the address space or the memory is exhausted)");
        return exit_out_of_memory;
    }
}
