// cordic-report: the accuracy and speed of the fixed-point CORDIC sine and
// cosine over every input, in one run; and the tool that checks a port of
// the routine against it.  main reads the request (options.h) and hands it
// to run, which reads the import, opens every output, computes the report,
// writes it and gives the verdict's exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cordic/cordic.h"
#include "port/import.h"
#include "port/steps.h"
#include "report/explore.h"
#include "report/member_report.h"
#include "report/options.h"
#include "report/plot.h"
#include "report/report.h"
#include "support/output.h"
#include "support/standard_streams.h"

namespace {

void complain(const std::string& message)
{
    std::fprintf(stderr, "cordic-report: %s\n", message.c_str());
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
    return flush_standard_output("cordic-report") ? exit_success : exit_output_failed;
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
    const bool ok = read_import(in, name, base, results, problem);
    if (in != stdin) std::fclose(in);
    return ok;
}

// The file an option names, opened (its temporary created beside it); none
// for an option not given or for standard output.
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
    Output standard_output;
    standard_output.open("-");
    const std::unique_ptr<Output> csv_file = open_file(options.csv_path);
    if (csv_file && !csv_file->ok()) return exit_output_failed;
    const Exploration e = explore(*options.explore, options.request.timing, options.need_enob);
    if (options.json) standard_output.put(exploration_json(e));
    if (!options.json && options.csv_path != "-") print_exploration(e, standard_output);
    if (!options.csv_path.empty()) write_exploration_csv(e, csv_file ? *csv_file : standard_output);
    return commit_all({&standard_output, csv_file.get()}) ? exit_success : exit_output_failed;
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
        const bool ok = read_member_import(in, request.import_name, options.import_base, format, imported, problem);
        if (in != stdin) std::fclose(in);
        if (!ok) {
            complain(problem);
            return exit_wrong_use;
        }
        request.imported = &imported;
    }
    Output standard_output;
    standard_output.open("-");
    const bool memory_files = options.vectors_format == VectorsFormat::readmemh;
    const std::unique_ptr<Output> csv_file = open_file(options.csv_path);
    const std::unique_ptr<Output> vectors_file = memory_files ? nullptr : open_file(options.vectors_path);
    std::unique_ptr<Output> sine_file, cosine_file;
    if (!options.vectors_path.empty() && memory_files) {
        sine_file = open_file(options.vectors_path + ".sin.hex");
        cosine_file = open_file(options.vectors_path + ".cos.hex");
    }
    for (const Output* file : {csv_file.get(), vectors_file.get(), sine_file.get(), cosine_file.get()}) {
        if (file && !file->ok()) return exit_output_failed;
    }

    const MemberReport report = build_member_report(request);
    if (options.json) standard_output.put(member_report_json(report));
    if (!options.json && options.csv_path != "-" && options.vectors_path != "-")
        print_member_table(report, standard_output);
    if (!options.csv_path.empty()) write_member_csv(report, csv_file ? *csv_file : standard_output);
    auto into = [](Output& out) {
        return [&out](std::string_view text) {
            out.write(text.data(), text.size());
            return out.ok();
        };
    };
    if (!options.vectors_path.empty() && !memory_files)
        member_vectors_csv(format, into(vectors_file ? *vectors_file : standard_output));
    if (sine_file) member_memory_file(format, report.member, 's', into(*sine_file));
    if (cosine_file) member_memory_file(format, report.member, 'c', into(*cosine_file));
    const bool written =
        commit_all({&standard_output, csv_file.get(), vectors_file.get(), sine_file.get(), cosine_file.get()});
    for (const std::string& line : report.failures) complain("verdict: " + line);
    if (!written) return exit_output_failed;
    return report.passed() ? exit_success : exit_verdict_failed;
}

// Everything that can be found wrong is found before the work: the import
// is read and checked, and every output is opened.  Then the report is
// computed, written and committed, and the verdict gives the status.
int run(Options options)
{
    if (options.explore) return run_explore(options);
    if (other_member(options)) return run_member(options);
    if (options.trace_angle) options.request.trace = static_cast<uint16_t>(*options.trace_angle);
    Results imported;
    if (!options.import_path.empty()) {
        options.request.import_name = options.import_path == "-" ? "standard input" : options.import_path;
        std::string problem;
        if (!load_import(options.import_path, options.request.import_name, options.import_base, imported, problem)) {
            complain(problem);
            return exit_wrong_use;
        }
        options.request.imported = &imported;
    }
    PortSteps port_steps;
    if (!options.import_steps_path.empty()) {
        std::string problem;
        if (!read_port_steps(options.import_steps_path, options.import_base, port_steps, problem)) {
            complain(problem);
            return exit_wrong_use;
        }
    }
    Output standard_output;
    standard_output.open("-");
    const std::unique_ptr<Output> csv_file = open_file(options.csv_path);
    const bool memory_files = options.vectors_format == VectorsFormat::readmemh;
    const std::unique_ptr<Output> vectors_file = memory_files ? nullptr : open_file(options.vectors_path);
    const std::unique_ptr<Output> plot_file = open_file(options.plot_path);
    for (const auto* file : {&csv_file, &vectors_file, &plot_file}) {
        if (*file && !(*file)->ok()) return exit_output_failed;
    }
    // The memory files: one output each, named by the prefix and the suffix.
    cordic_init();
    std::vector<MemoryFile> memories;
    std::vector<std::unique_ptr<Output>> memory_outputs;
    if (!options.vectors_path.empty() && memory_files) {
        memories = vectors_memory_files();
        for (const MemoryFile& f : memories) {
            memory_outputs.push_back(open_file(options.vectors_path + f.suffix));
            if (!memory_outputs.back()->ok()) return exit_output_failed;
        }
    }

    StepCheck steps;
    if (!options.import_steps_path.empty()) {
        steps = check_port_steps(port_steps);
        options.request.steps = &steps;
    }
    const Report report = build_report(options.request);
    if (options.json) standard_output.put(report_json(report));
    const bool table = !options.json && options.csv_path != "-" && options.vectors_path != "-";
    if (table) print_table(report, standard_output);
    if (!options.csv_path.empty()) write_csv(report, csv_file ? *csv_file : standard_output);
    Output& vectors_out = vectors_file ? *vectors_file : standard_output;
    if (!options.vectors_path.empty() && options.vectors_format == VectorsFormat::csv) vectors_out.put(vectors_csv());
    if (!options.vectors_path.empty() && options.vectors_format == VectorsFormat::c_header)
        vectors_out.put(vectors_c_header(options.stride));
    for (size_t f = 0; f < memories.size(); ++f) memory_outputs[f]->put(memories[f].text);

    bool written = true;
    auto finish = [&](Output& out) {
        if (out.commit()) return;
        complain(out.problem());
        written = false;
    };
    finish(standard_output);
    if (csv_file) finish(*csv_file);
    if (vectors_file) finish(*vectors_file);
    for (const auto& file : memory_outputs) finish(*file);
    if (plot_file) {
        std::string problem;
        if (write_plot(report, options.plot_path, *plot_file, problem)) {
            finish(*plot_file);
        } else {
            complain(problem);
            written = false;
        }
    }
    for (const std::string& line : report.verdict.failures) complain("verdict: " + line);
    if (!written) return exit_output_failed;
    return report.verdict.passed() ? exit_success : exit_verdict_failed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!open_standard_descriptors()) return exit_output_failed;
    Options options;
    if (const auto problem = parse_options(argc, argv, options)) return usage_error(*problem);
    if (const auto problem = check_request(options)) return usage_error(*problem);
    if (options.help) return print_and_exit(usage());
    if (options.version) return print_and_exit("cordic-report " CORDIC_VERSION "\n");
    return run(std::move(options));
}
