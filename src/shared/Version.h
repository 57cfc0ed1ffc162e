/*
 * Gives the program's name and version as compile-time string constants.
 */
#pragma once

inline constexpr const char* applicationName = "Velmora II";
inline constexpr const char* applicationVersion = "2.1.5";
