/*
 * Draws a progress bar over one line of standard error and erases it when the work ends; a
 * disabled display writes nothing.
 */
#include "ProgressDisplay.h"

#include <algorithm>
#include <cstdio>

void ProgressDisplay::update (const IProcessor& processor)
{
    // Halfway through stage index 1 of 4, this gives (1 + 0.5) / 4 = 0.375: 11 of 30 marks and
    // 37%.
    show (processor.stageName.get(), (processor.stageIndex.load() + processor.stageFraction.load()) / (float) processor.stageCount.load());
}

void ProgressDisplay::show (const std::string& label, float fraction)
{
    if (! shown)
        return;

    constexpr int width = 30;
    const auto overall = std::clamp (fraction, 0.0f, 1.0f);
    const auto filled = (int) (overall * width);
    std::fprintf (stderr, "\r\033[K%-32s [%s%s] %3d%%", label.c_str(), std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (width - filled), '-').c_str(), (int) (overall * 100.0f));
    std::fflush (stderr);
    drawn = true;
}

void ProgressDisplay::finish()
{
    if (drawn)
        std::fprintf (stderr, "\r\033[K");
    drawn = false;
}
