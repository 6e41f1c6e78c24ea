// The table of the report's outputs and what is read through it (outputs.h):
// each form's paths, checks and writer, the check on standard output and the
// check that no two outputs are one file.
#include "report/outputs.h"

#include <algorithm>
#include <utility>

#include "port/vectors.h"
#include "report/ci.h"
#include "report/csv.h"
#include "report/html.h"
#include "report/json.h"
#include "report/options.h"
#include "report/plot.h"
#include "report/report.h"
#include "report/table.h"
#include "support/output.h"

namespace {

using Problem = std::optional<std::string>;
using Paths = std::vector<std::string>;

Paths path_if_given(const std::string& path)
{
    if (path.empty()) return {};
    return {path};
}

Problem no_check(const Options&)
{
    return std::nullopt;
}

// The form that these options send to standard output, other than the
// table; nullptr when none.
const OutputForm* standard_output_form(const Options& options);

Paths table_paths(const Options& o)
{
    if (standard_output_form(o)) return {};
    return {"-"};
}

bool write_table(const Report& report, const Options&, std::span<Output* const> outs, std::string&)
{
    table_print(report, *outs[0]);
    return true;
}

Paths json_paths(const Options& o)
{
    if (!o.json) return {};
    return {"-"};
}

Paths csv_paths(const Options& o)
{
    return path_if_given(o.csv_path);
}

bool write_csv(const Report& report, const Options&, std::span<Output* const> outs, std::string&)
{
    csv_write(report, *outs[0]);
    return true;
}

// For readmemh the path is a prefix: the files are the prefix and each suffix.
Paths vectors_paths(const Options& o)
{
    if (o.vectors_path.empty() || o.vectors_format != VectorsFormat::readmemh) return path_if_given(o.vectors_path);
    Paths paths;
    for (const MemoryFileLayout& layout : vectors_memory_layouts) paths.push_back(o.vectors_path + layout.suffix);
    return paths;
}

Problem vectors_check(const Options& o)
{
    if (o.vectors_format == VectorsFormat::readmemh && o.vectors_path == "-")
        return "--vectors-format=readmemh writes files: --vectors needs a prefix, not '-'";
    return std::nullopt;
}

bool write_vectors(const Report&, const Options& o, std::span<Output* const> outs, std::string&)
{
    switch (o.vectors_format) {
        case VectorsFormat::csv:
            outs[0]->put(vectors_csv());
            break;
        case VectorsFormat::c_header:
            outs[0]->put(vectors_c_header(o.stride));
            break;
        case VectorsFormat::readmemh: {
            const std::vector<std::string> memories = vectors_memory_files();
            for (size_t f = 0; f < memories.size(); ++f) outs[f]->put(memories[f]);
            break;
        }
    }
    return true;
}

Paths plot_paths(const Options& o)
{
    return path_if_given(o.plot_path);
}

Problem plot_check(const Options& o)
{
    if (!o.plot_path.empty() && !plot_path_ok(o.plot_path)) return "the plot file must end in .svg or .png";
    return std::nullopt;
}

bool write_plot(const Report& report, const Options& o, std::span<Output* const> outs, std::string& problem)
{
    return plot_write(report, o.plot_path, *outs[0], problem);
}

// A form that is one text of the report, to its one path.
template <std::string (*text)(const Report&)>
bool write_text(const Report& report, const Options&, std::span<Output* const> outs, std::string&)
{
    outs[0]->put(text(report));
    return true;
}

// A CI form of the verdict, to its one path.
template <std::string (*text)(const VerdictRecord&)>
bool write_verdict(const Report& report, const Options&, std::span<Output* const> outs, std::string&)
{
    outs[0]->put(text(verdict_record(report.verdict)));
    return true;
}

Paths junit_paths(const Options& o)
{
    return path_if_given(o.junit_path);
}

Paths github_paths(const Options& o)
{
    return path_if_given(o.github_path);
}

Paths gitlab_paths(const Options& o)
{
    return path_if_given(o.gitlab_path);
}

Paths html_paths(const Options& o)
{
    return path_if_given(o.html_path);
}

Problem html_check(const Options& o)
{
    if (o.html_path == "-") return "--html writes a file: give it a name, not '-'";
    return std::nullopt;
}

// To add a form, add its row here (see outputs.h).
const OutputForm forms[] = {
    {nullptr, nullptr, table_paths, no_check, write_table, false},
    {"--json", "--json", json_paths, no_check, write_text<json_summary>, true},
    {"--csv", "--csv=-", csv_paths, no_check, write_csv, false},
    {"--vectors", "--vectors=-", vectors_paths, vectors_check, write_vectors, false},
    {"--plot", nullptr, plot_paths, plot_check, write_plot, false},
    {"--junit", "--junit=-", junit_paths, no_check, write_verdict<ci_junit>, false},
    {"--github-annotations", "--github-annotations=-", github_paths, no_check, write_verdict<ci_github_annotations>,
     false},
    {"--gitlab-code-quality", "--gitlab-code-quality=-", gitlab_paths, no_check, write_verdict<ci_gitlab_code_quality>,
     false},
    {"--html", nullptr, html_paths, html_check, write_text<html_page>, false},
};

const OutputForm* standard_output_form(const Options& options)
{
    for (const OutputForm& form : forms) {
        if (!form.on_standard_output) continue;
        for (const std::string& path : form.paths(options))
            if (path == "-") return &form;
    }
    return nullptr;
}

}  // namespace

std::span<const OutputForm> outputs_table()
{
    return forms;
}

bool outputs_table_on_standard_output(const Options& options)
{
    return !standard_output_form(options);
}

std::vector<OutputPath> outputs_paths(const Options& options)
{
    std::vector<OutputPath> paths;
    for (const OutputForm& form : forms)
        for (std::string& path : form.paths(options))
            if (path != "-") paths.push_back({form.option, std::move(path)});
    return paths;
}

std::string outputs_on_standard_output(const char* conjunction)
{
    std::vector<const char*> names;
    for (const OutputForm& form : forms)
        if (form.on_standard_output) names.push_back(form.on_standard_output);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) text += i + 1 == names.size() ? std::string(" ") + conjunction + " " : std::string(", ");
        text += names[i];
    }
    return text;
}

std::optional<std::string> outputs_check(const Options& options)
{
    int users = 0;
    for (const OutputForm& form : forms) {
        if (!form.on_standard_output) continue;
        for (const std::string& path : form.paths(options)) users += path == "-";
    }
    if (users > 1) return "only one of " + outputs_on_standard_output("and") + " can write to standard output";
    // The trace is part of the table (or of the JSON), which any other form
    // on standard output leaves out.
    if (const OutputForm* taker = standard_output_form(options); options.trace_angle && !options.json && taker)
        return std::string("--trace writes to standard output, which ") + taker->on_standard_output + " takes";
    for (const OutputForm& form : forms)
        if (Problem problem = form.check(options)) return problem;
    return std::nullopt;
}

std::optional<std::string> outputs_same_file(const Options& options)
{
    // How named, and the path.  A file replaced by one that is also standard
    // error would lose the reasons written there: refused as for standard
    // output.  (Standard output and standard error one file between them is
    // the caller's choice, 2>&1.)
    std::vector<std::pair<std::string, std::string>> outputs = {{"standard output", "-"},
                                                                {"standard error", "/dev/stderr"}};
    for (const OutputPath& p : outputs_paths(options))
        outputs.emplace_back(std::string(p.option) + "=" + p.path, p.path);
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = std::max<size_t>(i + 1, 2); j < outputs.size(); ++j)
            if (same_output(outputs[i].second, outputs[j].second))
                return outputs[j].first + " and " + outputs[i].first + " are the same file";
    return std::nullopt;
}
