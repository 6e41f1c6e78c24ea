// The report as one self-contained HTML page, to keep as a CI artefact:
// no script, no style sheet, font or image from elsewhere, the plots inline
// as SVG.  The verdict comes first, in a banner; then each check with its
// figure and its limit, the figures of the routine under test beside the
// engine's, the differing angles with the dump's lines, the diagnosis, the
// plots and the trace of the first differing angle with the port's values
// beside the engine's.  Each figure's element names its JSON key
// (data-json="verdict.passed"), so a page can be checked against the JSON.
// Another member's page is the same page in its units and on its turn,
// with the member named in its title and its banner.
#pragma once

#include <string>

struct MemberReport;
struct Report;

std::string html_page(const Report& report);
std::string html_member_page(const MemberReport& report);
