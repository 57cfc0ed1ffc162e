#pragma once

#include <string>

// A level as the tool prints it: two decimals and its unit ("-0.30 dBFS"),
// "-inf" and the unit when there is none.
std::string formatLevel (double decibels, const char* unit);
