#include "TrackLoading.h"

#include <iostream>

juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

std::optional<std::string> loadTrack (ProcessorTypeI& processor, const std::string& path)
{
    processor.setSourceFile (std::make_shared<juce::File> (fileFromArgument (path)));
    processor.loadFile();
    if (processor.status.load() != Loaded || processor.loadFailureReason.isNotEmpty())
        return processor.loadFailureReason.toStdString();
    for (const auto& warning : processor.loadWarnings)
        std::cerr << "velmora-cli: warning: '" << path << "': " << warning << "\n";
    return std::nullopt;
}
