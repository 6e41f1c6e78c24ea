// The report of a member of the family other than the default (--format=W/P/N):
// its figures on every one of its angles, its trace, the import of a port of
// that format and the verdict on it, as the table, JSON and per-angle CSV.
// Every output names the member.  The default member keeps its own report
// (report.h), byte for byte.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "port/member.h"
#include "port/steps.h"
#include "report/member_analysis.h"
#include "report/member_sections.h"
#include "report/report.h"

class Output;

struct MemberRequest {
    CordicFormat format{};
    bool timing = true;
    std::optional<uint32_t> trace;            // one angle, 0 to 2^P - 1
    const MemberResults* imported = nullptr;  // a port's results of the same format
    std::string import_name;                  // how messages name them
    std::optional<Limit> max_error;           // units of 1/one of the member
    std::optional<Limit> allowed_difference;  // units of 1/one from the member
    const PortSteps* port_steps = nullptr;    // a port's per-step values, checked as read against the member
    std::string steps_name;                   // how messages name them
};

// The import against the member, angle by angle.
struct MemberAgreement {
    uint64_t compared = 0;
    uint64_t differing = 0;
    int64_t largest_difference_units = 0;
    uint64_t largest_difference_angle = 0;
    std::vector<uint64_t> first_differing;  // the lowest, up to ten
};

struct MemberReport {
    CordicFormat format{};
    MemberReference reference;
    MemberResults member;  // the member on every angle
    MemberAnalysis full;
    MemberSections sections;  // the histogram, invariants, first quadrant and step sweep
    bool timed = true;
    double nanoseconds = 0;  // cordic_format_sin_cos, per call
    std::optional<MemberTrace> trace;
    const MemberResults* imported = nullptr;
    std::string import_name;
    MemberAgreement agreement;
    MemberAnalysis imported_figures;  // the import over the angles given
    MemberAnalysis member_figures;    // the member over the same angles
    // --import-steps: the port's per-step values against the member's, and
    // the figures of the results they end on (measured by --max-error when
    // there is no --import).
    std::optional<StepCheck> steps;
    std::string steps_name;
    std::optional<MemberAnalysis> steps_figures;
    // Whether the verdict is on a port (--import or --import-steps).
    bool on_port() const { return imported || steps; }
    // The verdict: one line a check asked for ("NAME: pass|FAIL: FIGURE;
    // limit: LIMIT"), what standard error repeats when it fails, and each
    // check with the place of its first fault (the dump's line) for the CI
    // forms and the page.
    std::vector<std::string> verdict_lines;
    std::vector<std::string> failures;
    std::vector<VerdictCheck> checks;
    bool passed() const { return failures.empty(); }
};

MemberReport member_report_build(const MemberRequest& request);

void member_report_table(const MemberReport& report, Output& out);

// The verdict as the CI forms and the page read it (verdict.h), the member
// named.
VerdictRecord member_verdict_record(const MemberReport& report);

// The same figures as JSON (json_format_version), the member under "format":
// _units are of 1/one of the member, _angle_units of 1/2^P of a turn.
std::string member_report_json(const MemberReport& report);

// One row per angle (with an import, per angle given), after a '#' line
// naming the member.
void member_report_csv(const MemberReport& report, Output& out);
