// The verdict in the forms CI systems show: JUnit XML (a test case a check),
// GitHub Actions workflow commands (an annotation a check, on the dump's
// line of its first fault), and GitLab's code-quality report (an issue a
// failed check).  Each reads the verdict's record (verdict.h) and nothing
// else, so they say what the table and the JSON say, for the default
// member's verdict or another member's; another member is named in each.
#pragma once

#include <string>

struct VerdictRecord;

// <testsuites> with one <testsuite> for the verdict and a <testcase> for
// each check; a failed one holds a <failure> whose message is the check's
// line (its figure and its limit) and whose text adds where it first
// failed, the first differing angles and the diagnosis.  Another member's
// suite and test cases carry its --format.
std::string ci_junit(const VerdictRecord& verdict);

// One workflow command a line: "::error file=F,line=L,title=T::MESSAGE"
// for a failed check, "::warning" for a check that passed on differing
// angles (within --allow-difference), "::notice" for the others; the title
// names another member's --format.
std::string ci_github_annotations(const VerdictRecord& verdict);

// A JSON array of code-quality issues, one for each failed check, each at
// the dump's path and line of its first fault (line 1 where none is known);
// another member's description opens with its --format.
std::string ci_gitlab_code_quality(const VerdictRecord& verdict);
