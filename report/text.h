// printf-style text for the report's lines and messages.
#pragma once

#include <string>

// `format` filled in, at most 255 bytes of it.
std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));
