// printf onto the end of a string, for the writers of port/ (the golden
// vectors, vectors.cpp, and a member's, member.cpp).
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

// `format` with `values`, as printf writes them, appended to `out`; at most
// 159 characters a call, which each piece written with it is well within.
inline void port_append(std::string& out, const char* format, auto... values)
{
    char buffer[160];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    if (n > 0) out.append(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}
