// cordic-benchmarks: the command line and the outputs.  Google Benchmark's
// flags are honoured, with this program's defaults for two of them; the ones
// the library would take badly are checked first (a count of repetitions
// below one, an unknown format or time unit, a minimum time that is not a
// finite number, a filter that is no regular expression or matches nothing,
// a file of --benchmark_out that is also standard output or standard
// error), each refused with a one-line reason and exit status 1.
// The table goes to standard output and the file of --benchmark_out through
// support's checked writer, renamed into place only when complete; a write
// that is lost (a full disk) fails the run with the reason, whatever the
// figures.  The workloads are in the topic files, the summary in summary.cpp.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "benchmarks/harness.h"
#include "benchmarks/summary.h"
#include "benchmarks/vector_libm.h"
#include "cordic/cordic.h"
#include "form_table.h"
#include "support/output.h"
#include "support/standard_streams.h"

namespace {

constexpr const char* program = "cordic-benchmarks";

// A stream's characters into an Output, which buffers them and keeps the
// first failure.
class OutputBuffer : public std::streambuf {
public:
    explicit OutputBuffer(Output& out) : out_(out) {}

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char ch = traits_type::to_char_type(c);
            out_.write(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        out_.write(s, static_cast<size_t>(n));
        return n;
    }

private:
    Output& out_;
};

// Google Benchmark marks its CSV reporter deprecated, but still offers the
// format to --benchmark_out_format; the file honours it as the library would.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::unique_ptr<benchmark::BenchmarkReporter> csv_reporter()
{
    return std::make_unique<benchmark::CSVReporter>();
}
#pragma GCC diagnostic pop

// The reporter of --benchmark_out's file: the reporter of the format asked
// for, writing into the checked Output.  Google Benchmark gives a file
// reporter a stream of its own; this one writes to the Output instead.
class FileReporter : public benchmark::BenchmarkReporter {
public:
    FileReporter(const std::string& format, Output& out) : buffer_(out), stream_(&buffer_)
    {
        if (format == "json")
            inner_ = std::make_unique<benchmark::JSONReporter>();
        else if (format == "csv")
            inner_ = csv_reporter();
        else
            inner_ = std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
        inner_->SetOutputStream(&stream_);
        inner_->SetErrorStream(&stream_);
    }

    bool ReportContext(const Context& context) override { return inner_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override { inner_->ReportRuns(runs); }
    void Finalize() override
    {
        inner_->Finalize();
        stream_.flush();
    }

private:
    OutputBuffer buffer_;
    std::ostream stream_;
    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
};

// The value of Google Benchmark's flag `name` as the library takes it: the
// last --name=value on the command line, else the environment's
// BENCHMARK_NAME (for benchmark_name), else nothing.
std::optional<std::string> flag_value(const std::vector<char*>& args, const char* name)
{
    const std::string prefix = std::string("--") + name + "=";
    std::optional<std::string> value;
    for (size_t i = 1; i < args.size(); ++i)
        if (std::strncmp(args[i], prefix.c_str(), prefix.size()) == 0) value = args[i] + prefix.size();
    if (value) return value;
    std::string variable = name;
    for (char& ch : variable) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (const char* from_environment = std::getenv(variable.c_str())) return std::string(from_environment);
    return std::nullopt;
}

bool given(const std::vector<char*>& args, const char* name)
{
    const std::string flag = std::string("--") + name;
    for (size_t i = 1; i < args.size(); ++i)
        if (std::strncmp(args[i], flag.c_str(), flag.size()) == 0 &&
            (args[i][flag.size()] == '=' || args[i][flag.size()] == '\0'))
            return true;
    return false;
}

// The one-line refusal of a bad request: false, for `return refuse(...)`.
__attribute__((format(printf, 1, 2))) bool refuse(const char* format, ...)
{
    std::fprintf(stderr, "%s: ", program);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return false;
}

// The flags that Google Benchmark would take badly: it aborts on a negative
// count of repetitions, answers an unknown format with its help and exit
// status 0, and runs for ever on a minimum time of nan or inf.
bool check_flags(const std::vector<char*>& args)
{
    if (const auto repetitions = flag_value(args, "benchmark_repetitions")) {
        char* end = nullptr;
        errno = 0;
        const long count = std::strtol(repetitions->c_str(), &end, 10);
        if (end != repetitions->c_str() && *end == '\0' && errno == 0 && count < 1)
            return refuse("--benchmark_repetitions=%s: the number of repetitions must be at least 1",
                          repetitions->c_str());
    }
    for (const char* name : {"benchmark_format", "benchmark_out_format"})
        if (const auto format = flag_value(args, name))
            if (*format != "console" && *format != "json" && *format != "csv")
                return refuse("--%s=%s: the format is console, json or csv", name, format->c_str());
    // The library runs a benchmark until its time reaches the minimum: one
    // that is not a finite number of seconds never does.
    for (const char* name : {"benchmark_min_time", "benchmark_min_warmup_time"})
        if (const auto seconds = flag_value(args, name)) {
            char* end = nullptr;
            const double value = std::strtod(seconds->c_str(), &end);
            if (end == seconds->c_str() || *end != '\0' || !std::isfinite(value) || value < 0)
                return refuse("--%s=%s: the time is a finite number of seconds, 0 or more", name, seconds->c_str());
        }
    // The library answers an unknown unit with its help and status 0.
    if (const auto unit = flag_value(args, "benchmark_time_unit"))
        if (*unit != "ns" && *unit != "us" && *unit != "ms" && *unit != "s")
            return refuse("--benchmark_time_unit=%s: the unit is ns, us, ms or s", unit->c_str());
    return true;
}

// Google Benchmark's help, this program's defaults after it; a help that
// cannot be written fails (the library itself would exit with 0).
void print_help()
{
    benchmark::PrintDefaultHelp();
    std::printf(
        "\n%s %s: unless given, --benchmark_repetitions=9 (one repetition of a ratio/ benchmark is\n"
        "one round) and --benchmark_display_aggregates_only=true (the file of --benchmark_out gets every\n"
        "repetition).  The summary of ratios follows the console table, or goes to the error stream for\n"
        "the other formats.  --version shows the version.\n",
        program, CORDIC_VERSION);
    if (!flush_standard_output(program)) std::exit(1);
}

// What the library wrote to the error stream when it ran nothing, as one
// line: a filter that is no regular expression, or one that matched nothing.
std::string refusal_of(const std::string& library_message, const std::string& filter)
{
    const std::string bad_expression = "Could not compile benchmark re: ";
    std::string line = library_message.substr(0, library_message.find('\n'));
    if (line.rfind(bad_expression, 0) == 0)
        return "--benchmark_filter=" + filter + ": not a regular expression: " + line.substr(bad_expression.size());
    if (line.rfind("Failed to match any benchmarks", 0) == 0)
        return "--benchmark_filter=" + filter + ": no benchmark matches";
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    cordic_init();
    if (!open_standard_descriptors()) return 1;
    std::vector<char*> args(argv, argv + argc);
    if (given(args, "version")) {
        std::printf("%s %s\n", program, CORDIC_VERSION);
        return flush_standard_output(program) ? 0 : 1;
    }
    if (!check_flags(args)) return 1;

    // --benchmark_out's file is this program's to write: the library is
    // left a harmless name to open (the last flag given wins, over the
    // environment too) and the file's reporter writes the Output.
    const std::optional<std::string> out_path = flag_value(args, "benchmark_out");
    const std::string out_format = flag_value(args, "benchmark_out_format").value_or("json");
    std::string library_out = "--benchmark_out=/dev/null";
    if (out_path && !out_path->empty()) args.push_back(library_out.data());

    // This program's defaults for two of Google Benchmark's flags, taken
    // only where neither the command line nor the environment gives them.
    std::string repetitions = "--benchmark_repetitions=9";
    std::string aggregates_only = "--benchmark_display_aggregates_only=true";
    if (!flag_value(args, "benchmark_repetitions")) args.insert(args.begin() + 1, repetitions.data());
    if (!flag_value(args, "benchmark_display_aggregates_only") && !flag_value(args, "benchmark_report_aggregates_only"))
        args.insert(args.begin() + 1, aggregates_only.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    register_ratios();
    benchmark::Initialize(&count, args.data(), print_help);
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::AddCustomContext("cordic_version", CORDIC_VERSION);
    benchmark::AddCustomContext("cordic_engine_form", cordic_sin_cos_form());
    benchmark::AddCustomContext("cordic_batch_form", cordic_sin_cos_many_form());
    benchmark::AddCustomContext("libmvec_form", vector_libm_form());

    // The file is opened before any work, so that a folder that cannot be
    // written is found at once.  "-" names a file here, as it does for the
    // library, not standard output.
    // The file is renamed into place at the end: where standard output or
    // standard error is that same file, the table or the summary written
    // there would go with the file it replaces.
    Output file;
    std::unique_ptr<FileReporter> file_reporter;
    if (out_path && !out_path->empty()) {
        const std::string path = *out_path == "-" ? "./-" : *out_path;
        for (const auto& [stream, name] :
             {std::pair{"-", "standard output"}, std::pair{"/dev/stderr", "standard error"}})
            if (same_output(path, stream)) {
                refuse("--benchmark_out=%s: the file is also %s, and one of the two would be lost", out_path->c_str(),
                       name);
                return 1;
            }
        if (!file.open(path)) {
            refuse("%s", file.problem().c_str());
            return 1;
        }
        file_reporter = std::make_unique<FileReporter>(out_format, file);
    }

    std::unique_ptr<benchmark::BenchmarkReporter> shown(benchmark::CreateDefaultDisplayReporter());
    const bool console = dynamic_cast<benchmark::ConsoleReporter*>(shown.get()) != nullptr;
    CollectingReporter reporter(shown.get());
    std::ostringstream library_errors;
    reporter.SetErrorStream(&library_errors);  // what the library itself reports (a bad filter)
    const auto start = std::chrono::steady_clock::now();
    const size_t matched = benchmark::RunSpecifiedBenchmarks(&reporter, file_reporter.get());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::Shutdown();
    if (matched == 0) {
        const std::string message = library_errors.str();
        refuse("%s",
               message.empty() ? "no benchmark ran" : refusal_of(message, benchmark::GetBenchmarkFilter()).c_str());
        flush_standard_output(program);
        return 1;
    }
    std::cout.flush();
    const std::string text = summary(reporter, seconds);
    bool written = true;
    if (console) {
        std::fputs(text.c_str(), stdout);
    } else if (std::fputs(text.c_str(), stderr) == EOF || std::fflush(stderr) != 0) {
        // The reason goes to the same stream, and is most likely lost too.
        written = refuse("cannot write the summary to standard error: %s", std::strerror(errno));
    }

    // The exit status is 0 whatever the figures (a measurement, not a test),
    // but not when the table, the summary or the file could not be written.
    written = flush_standard_output(program) && written;
    if (file_reporter && !file.commit()) written = refuse("%s", file.problem().c_str());
    return written ? 0 : 1;
}
