#pragma once

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

// `text` as a number when the whole of it is one and it is finite: "1e9"
// is, "nan", "inf", "0.5x" and "" are not. For values from outside (a
// command line, a host's project) before they are range-checked.
inline std::optional<double> finiteNumber (const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);
    if (end != text.c_str() + text.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}
