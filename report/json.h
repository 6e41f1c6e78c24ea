// The report's summary as JSON: the same figures as the table, with
// `json_format_version` and the tool's version.  Every key names its unit
// (_fraction of 1, _units of 1/16384, _angle_units of 1/65536 turn, _degrees,
// _db, _dbc, _bits); counts come with what they are out of.  The schema is
// share/cordic/cordic-report.schema.json.
#pragma once

#include <string>

struct Report;

inline constexpr int json_format_version = 2;
std::string json_summary(const Report& report);
