#pragma once

#include <juce_core/juce_core.h>

// The parts of a track's path that screens show and the save screen reuses.
struct FileNameFields
{
    juce::String fileName;      // after the last separator
    juce::String filePath;      // the whole path
    juce::String fileFolder;    // up to and including the last separator
    juce::String fileExtension; // from the last dot, when it lies in the file name
    juce::String fileBaseName;  // the file name without its extension

    static FileNameFields fromPath (const juce::String& path);
};

// Whether a path's extension is one of the types a track is opened from,
// in any case.
bool hasTrackExtension (const juce::String& path);
// Those types as a file dialog's patterns.
juce::String trackFilePatterns();
