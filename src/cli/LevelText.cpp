/*
 * Formats a level through a fixed buffer of 32 characters; a non-finite value, NaN included,
 * becomes "-inf".
 */
#include "LevelText.h"

#include <cmath>
#include <cstdio>

std::string formatLevel (double decibels, const char* unit)
{
    char text[32];
    if (! std::isfinite (decibels))
        std::snprintf (text, sizeof (text), "-inf %s", unit);
    else
        std::snprintf (text, sizeof (text), "%.2f %s", decibels, unit);
    return text;
}
