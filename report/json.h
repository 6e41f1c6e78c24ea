// The report's summary as JSON: the same figures as the table, with
// `json_format_version` and the tool's version.  Every key names its unit
// (_fraction of 1, _units of 1/16384, _angle_units of 1/65536 turn, _degrees,
// _db, _dbc, _bits); counts come with what they are out of.  The schema is
// share/cordic/cordic-report.schema.json.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

struct Report;
struct SpectralFigures;

inline constexpr int json_format_version = 2;
std::string json_summary(const Report& report);

// What the member report's JSON shares with the summary: a figure, null
// where it has no value (JSON has no NaN or infinity), and one function's
// spectral figures.
nlohmann::ordered_json json_figure(double value);
nlohmann::ordered_json json_spectrum(const SpectralFigures& spectrum);
