// --explore: every member over a range of value bits W and steps N (angle
// bits P following W unless given), each measured on all its angles
// against the reference as --format measures it, in one table (and CSV and
// JSON), with the smallest members that meet a need (--need-enob).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/fpga_costs.h"
#include "report/member_analysis.h"

class Output;

// W from `first_value_bits` to `last_value_bits`; P fixed or following W;
// N from `first_steps` to `last_steps` or, without it, to W.
struct ExploreRange {
    int first_value_bits = 8;
    int last_value_bits = 24;
    std::optional<int> angle_bits;
    int first_steps = 1;
    std::optional<int> last_steps;
};

// Reads "W[/P[/N]]", each of W and N a number or a range A-B, P a number
// (e.g. "8-24", "12-24/16", "16/16/10-16").  Returns why not.
std::optional<std::string> explore_parse(std::string_view text, ExploreRange& range);

struct ExploreRow {
    CordicFormat format{};
    MemberAnalysis analysis;
    double worst_units = 0;  // the larger of sine's and cosine's
    double rms_units = 0;    // the larger
    double sfdr_dbc = 0;     // the smaller
    double enob = 0;         // the smaller
    double nanoseconds = 0;  // cordic_format_sin_cos per call
};

struct Exploration {
    std::vector<ExploreRow> rows;  // by W, then N
    bool timed = true;
    std::optional<double> need_enob;
    // With need_enob: for each W, the row with the fewest steps that meets
    // it; and of those the one with the fewest value bits, then steps.
    std::vector<size_t> fewest_steps;
    std::optional<size_t> smallest;
    // The FPGA costs shown beside the members the file has measured (none:
    // no columns).
    std::optional<FpgaCosts> costs;
};

// Measures every member of `range`, one reference per angle bits.  After
// each member, `progress` (if given) is told how many are measured and how
// many there are.
using ExploreProgress = std::function<void(size_t measured, size_t members)>;
Exploration explore(const ExploreRange& range, bool timing, std::optional<double> need_enob,
                    const ExploreProgress& progress = {});

void explore_print(const Exploration& e, Output& out);
std::string explore_json(const Exploration& e);
void explore_csv(const Exploration& e, Output& out);

// ENOB against the steps, one line for each width, the need (if any) as a
// dashed line, as SVG or PNG by the extension of `path`.
bool explore_plot(const Exploration& e, const std::string& path, Output& out, std::string& problem);
