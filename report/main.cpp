// cordic-report: the accuracy and speed of the fixed-point CORDIC sine and
// cosine over every input, in one run; and the tool that checks a port of
// the routine against it.  main reads the request (options.h) and hands it
// to run, which reads the inputs, opens every output (outputs.h), computes
// the report, writes it and gives the verdict's exit status.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "port/import.h"
#include "port/steps.h"
#include "report/ci.h"
#include "report/explore.h"
#include "report/html.h"
#include "report/member_report.h"
#include "report/options.h"
#include "report/outputs.h"
#include "report/plot.h"
#include "report/report.h"
#include "support/output.h"
#include "support/shown_text.h"
#include "support/standard_streams.h"

namespace {

// One line on standard error; the names and values in it come from the
// command line and may hold control codes, shown as \xNN.
void complain(const std::string& message)
{
    std::fprintf(stderr, "cordic-report: error: %s\n", shown_text(message).c_str());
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

// The file an option names, opened (its temporary created beside it); none
// for an option not given or for standard output.  For the runs of other
// members and of --explore, which write their own few forms.
std::unique_ptr<Output> open_file(const std::string& path)
{
    if (path.empty() || path == "-") return nullptr;
    auto out = std::make_unique<Output>();
    if (!out->open(path)) complain(out->problem());
    return out;
}

// Commits each output, complaining of the ones that fail; false if one did.
bool commit_all(std::initializer_list<Output*> outputs)
{
    bool written = true;
    for (Output* out : outputs) {
        if (!out || out->commit()) continue;
        complain(out->problem());
        written = false;
    }
    return written;
}

// --explore: the table (or JSON) on standard output, the rows in --csv.
int run_explore(const Options& options)
{
    // The members' FPGA costs: the file named, or the installed copy if
    // there is one (none: no columns); a malformed one is refused.
    std::optional<FpgaCosts> costs;
    const std::string costs_path = options.fpga_costs_path.value_or(fpga_costs_default_path());
    std::error_code no_error;
    if (options.fpga_costs_path || std::filesystem::exists(costs_path, no_error)) {
        costs.emplace();
        if (const std::optional<std::string> problem = fpga_costs_read(costs_path, *costs)) {
            complain(*problem);
            return exit_wrong_use;
        }
    }
    Output standard_output;
    standard_output.open("-");
    const std::unique_ptr<Output> csv_file = open_file(options.csv_path);
    const std::unique_ptr<Output> plot_file = open_file(options.plot_path);
    if ((csv_file && !csv_file->ok()) || (plot_file && !plot_file->ok())) return exit_output_failed;
    Exploration e = explore(*options.explore, options.request.timing, options.need_enob);
    e.costs = std::move(costs);
    if (options.json) standard_output.put(explore_json(e));
    if (!options.json && options.csv_path != "-") explore_print(e, standard_output);
    if (!options.csv_path.empty()) explore_csv(e, csv_file ? *csv_file : standard_output);
    bool drawn = true;
    if (plot_file) {
        std::string problem;
        drawn = explore_plot(e, options.plot_path, *plot_file, problem);
        if (!drawn) complain(problem);
    }
    const bool written = commit_all({&standard_output, csv_file.get(), drawn ? plot_file.get() : nullptr});
    return written && drawn ? exit_success : exit_output_failed;
}

// Another member than the default (--format): its import read and checked
// and every output opened before the work, as for the default member.
int run_member(const Options& options)
{
    const CordicFormat& format = *options.format;
    MemberRequest request;
    request.format = format;
    request.timing = options.request.timing;
    request.trace = options.trace_angle;
    request.max_error = options.request.max_error;
    request.allowed_difference = options.request.allowed_difference;
    MemberResults imported;
    if (!options.import_path.empty()) {
        request.import_name = options.import_path == "-" ? "standard input" : options.import_path;
        std::FILE* in = options.import_path == "-" ? stdin : std::fopen(options.import_path.c_str(), "r");
        if (!in) {
            complain("cannot read " + options.import_path + ": " + std::strerror(errno));
            return exit_wrong_use;
        }
        std::string problem;
        const bool ok = import_read_member(in, request.import_name, options.import_base, format, imported, problem);
        if (in != stdin) std::fclose(in);
        if (!ok) {
            complain(problem);
            return exit_wrong_use;
        }
        request.imported = &imported;
    }
    PortSteps port_steps;
    if (!options.import_steps_path.empty()) {
        std::string problem;
        if (!steps_read(options.import_steps_path, options.import_base, port_steps, problem, std::nullopt, format)) {
            complain(problem);
            return exit_wrong_use;
        }
        request.port_steps = &port_steps;
        request.steps_name = options.import_steps_path == "-" ? "standard input" : options.import_steps_path;
        if (options.request.max_error && !request.imported && !port_steps.results.count) {
            complain("--max-error measures the imported routine's results, and " + options.import_steps_path +
                     " gives no angle both a sine and a cosine; give them, or --import=FILE");
            return exit_wrong_use;
        }
    }
    Output standard_output;
    standard_output.open("-");
    const bool memory_files = options.vectors_format == VectorsFormat::readmemh;
    const std::unique_ptr<Output> csv_file = open_file(options.csv_path);
    const std::unique_ptr<Output> plot_file = open_file(options.plot_path);
    const std::unique_ptr<Output> vectors_file = memory_files ? nullptr : open_file(options.vectors_path);
    std::unique_ptr<Output> sine_file, cosine_file;
    if (!options.vectors_path.empty() && memory_files) {
        sine_file = open_file(options.vectors_path + ".sin.hex");
        cosine_file = open_file(options.vectors_path + ".cos.hex");
    }
    // The verdict's CI forms and the page, each to its file or (not the
    // page) to standard output.
    const std::unique_ptr<Output> junit_file = open_file(options.junit_path);
    const std::unique_ptr<Output> github_file = open_file(options.github_path);
    const std::unique_ptr<Output> gitlab_file = open_file(options.gitlab_path);
    const std::unique_ptr<Output> html_file = open_file(options.html_path);
    for (const Output* file : {csv_file.get(), plot_file.get(), vectors_file.get(), sine_file.get(), cosine_file.get(),
                               junit_file.get(), github_file.get(), gitlab_file.get(), html_file.get()}) {
        if (file && !file->ok()) return exit_output_failed;
    }

    const MemberReport report = member_report_build(request);
    if (options.json) standard_output.put(member_report_json(report));
    if (outputs_table_on_standard_output(options)) member_report_table(report, standard_output);
    if (!options.csv_path.empty()) member_report_csv(report, csv_file ? *csv_file : standard_output);
    const VerdictRecord verdict = member_verdict_record(report);
    const std::pair<const std::string&, Output*> ci_forms[] = {{options.junit_path, junit_file.get()},
                                                               {options.github_path, github_file.get()},
                                                               {options.gitlab_path, gitlab_file.get()}};
    std::string (*const ci_writers[])(const VerdictRecord&) = {ci_junit, ci_github_annotations, ci_gitlab_code_quality};
    for (size_t i = 0; i < std::size(ci_forms); ++i)
        if (!ci_forms[i].first.empty())
            (ci_forms[i].second ? *ci_forms[i].second : standard_output).put(ci_writers[i](verdict));
    if (html_file) html_file->put(html_member_page(report));
    auto into = [](Output& out) {
        return [&out](std::string_view text) {
            out.write(text.data(), text.size());
            return out.ok();
        };
    };
    bool drawn = true;
    if (plot_file) {
        std::string problem;
        drawn = plot_write_member(report, options.plot_path, *plot_file, problem);
        if (!drawn) complain(problem);
    }
    Output& vectors_out = vectors_file ? *vectors_file : standard_output;
    if (!options.vectors_path.empty() && options.vectors_format == VectorsFormat::c_header)
        vectors_out.put(vectors_c_header_of(format, options.stride));
    else if (!options.vectors_path.empty() && !memory_files)
        member_vectors_csv(format, into(vectors_out));
    if (sine_file) member_memory_file(format, report.member, 's', into(*sine_file));
    if (cosine_file) member_memory_file(format, report.member, 'c', into(*cosine_file));
    const bool written = commit_all({&standard_output, csv_file.get(), drawn ? plot_file.get() : nullptr,
                                     vectors_file.get(), sine_file.get(), cosine_file.get(), junit_file.get(),
                                     github_file.get(), gitlab_file.get(), html_file.get()});
    for (const std::string& line : report.failures) complain("verdict: " + line);
    if (!written || !drawn) return exit_output_failed;
    return report.passed() ? exit_success : exit_verdict_failed;
}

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
        if (!steps_read(options.import_steps_path, options.import_base, port_steps, problem, options.trace_angle)) {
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

    ReportRequest request = options.request;
    request.whole_sweep =
        std::any_of(opened.begin(), opened.end(), [](const OpenedForm& o) { return o.form->whole_sweep; });
    const Report report = report_build(request, inputs);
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
    if (options.trace_angle) options.request.trace = static_cast<uint16_t>(*options.trace_angle);
    // Memory that runs out (a limit on the address space, a file far larger
    // than any dump) ends the run with its reason and a status of its own,
    // the outputs' temporaries removed as the stack unwinds.
    try {
        if (options.explore) return run_explore(options);
        if (options_other_member(options)) return run_member(options);
        return run(options);
    } catch (const std::bad_alloc&) {
        complain("out of memory (the address space or the memory is exhausted)");
        return exit_out_of_memory;
    }
}
