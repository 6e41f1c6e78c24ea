// The verdict on the routine under test: which routine that is (decided
// once, from what the run imports), the checks asked for, each computed
// here with its figure and its limit, and the lines every output names
// them with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "port/steps.h"

struct Report;
struct ReportInputs;
struct ReportRequest;

// A bound given on the command line, in units of 1/16384, with its text as
// typed for messages.
struct Limit {
    double units = 0;
    std::string typed;
};

// The routine the verdict is on: the engine itself, or a port, known by
// its imported results (--import), its per-step values (--import-steps) or
// both.  Every output names it the same way (routine_name).
enum class RoutineUnderTest { engine, port };
RoutineUnderTest routine_under_test(const ReportInputs& inputs);
// "the engine" or "the imported routine"; the JSON's "engine" or "imported".
const char* routine_name(RoutineUnderTest routine);
const char* routine_key(RoutineUnderTest routine);

// The verdict's first check, with an import: every imported angle equal to
// the engine's bit for bit, or, with --allow-difference, within that many
// units of it.
struct AgreementCheck {
    uint32_t differing = 0;  // angles not equal to the engine's
    uint32_t compared = 0;
    int largest_difference_units = 0;
    uint16_t largest_difference_angle = 0;
    std::optional<Limit> allowed;  // none: bit for bit
    bool passed = true;
};

// The second check, with --max-error: the worst error against the reference
// of the routine under test at most the bound.  For a port known only by
// its per-step values, its results are the values' sine and cosine.
struct ErrorCheck {
    double worst_units = 0;  // the worst |error| over sine and cosine
    const char* worst_function = "sine";
    uint16_t worst_angle = 0;
    Limit limit;
    bool passed = true;
};

// Where a check's first fault shows: the angle (of any member's turn, up to
// 2^24 angles), and the file and line of the port's that gave it (line 0:
// not known, as for memory files).
struct CheckPlace {
    uint32_t angle = 0;
    std::string file;
    uint64_t line = 0;
};

// One check as the CI forms report it: its name, whether it held, its line
// ("NAME: pass|FAIL: FIGURE; limit: LIMIT") and where it first failed.
struct VerdictCheck {
    std::string name;
    bool passed = true;
    std::string line;
    std::optional<CheckPlace> place;
    bool passed_on_differences = false;  // passed although angles differ (within --allow-difference)
};

// Whether the routine under test passes every check asked for.  Each check
// is named, with its figure and its limit, in `lines`.
struct Verdict {
    RoutineUnderTest routine = RoutineUnderTest::engine;
    std::optional<AgreementCheck> agreement;
    std::optional<ErrorCheck> error;
    std::optional<StepCheck> steps;         // the third check, with --import-steps: every value given the engine's
    std::vector<uint16_t> first_differing;  // the lowest angles that differ from the engine
    std::vector<std::string> lines;         // one a check: "NAME: pass|FAIL: FIGURE; limit: LIMIT"
    std::vector<std::string> failures;      // what standard error says when it fails
    std::vector<VerdictCheck> checks;       // the checks in the order of `lines`
    std::vector<std::string> diagnosis;     // with differing angles: the patterns that explain them
    bool given() const { return agreement || error || steps; }
    bool passed() const
    {
        return (!agreement || agreement->passed) && (!error || error->passed) && (!steps || !steps->first);
    }
};

// A verdict as the CI forms and the HTML page read it, the same for the
// default member and any other: the routine it is on, the member when it
// is not the default, each check with the place of its first fault, the
// lowest differing angles and the diagnosis.
struct VerdictRecord {
    std::string routine;  // "the imported routine", "the engine", "the member"
    std::string member;   // "18/18/16"; empty for the default member
    std::vector<VerdictCheck> checks;
    std::vector<uint32_t> first_differing;
    std::vector<std::string> diagnosis;
    bool given = false;
    bool passed = true;
};
VerdictRecord verdict_record(const Verdict& verdict);

// Every check the request asks for, on the report's figures: agreement
// whenever there are imported results, the worst error whenever
// --max-error is given, the per-step check whenever there are per-step
// values.  One never stands in for another.  A port known only by its
// per-step values is measured on their sine and cosine (the run refuses
// --max-error before the work when they give none).
Verdict judge(const ReportRequest& request, const ReportInputs& inputs, const Report& report);
