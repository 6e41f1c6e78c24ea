// The verdict in the forms CI systems show: JUnit XML (a test case a check),
// GitHub Actions workflow commands (an annotation a check, on the dump's
// line of its first fault), and GitLab's code-quality report (an issue a
// failed check).  Each reads the verdict's checks (verdict.h) and nothing
// else, so they say what the table and the JSON say.
#pragma once

#include <string>

struct Report;

// <testsuites> with one <testsuite> for the verdict and a <testcase> for
// each check; a failed one holds a <failure> whose message is the check's
// line (its figure and its limit) and whose text adds where it first
// failed, the first differing angles and the diagnosis.
std::string ci_junit(const Report& report);

// One workflow command a line: "::error file=F,line=L,title=T::MESSAGE"
// for a failed check, "::warning" for a check that passed on differing
// angles (within --allow-difference), "::notice" for the others.
std::string ci_github_annotations(const Report& report);

// A JSON array of code-quality issues, one for each failed check, each at
// the dump's path and line of its first fault (line 1 where none is known).
std::string ci_gitlab_code_quality(const Report& report);
