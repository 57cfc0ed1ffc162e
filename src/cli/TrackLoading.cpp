/*
 * Decodes a track on a watched worker thread, then turns the processor's state into a failure
 * reason, or into warnings and an empty optional.
 */
#include "TrackLoading.h"

#include "WatchedWork.h"
#include "persistence/FileIdentity.h"

#include <iostream>

std::optional<std::string> loadTrack (ProcessorTypeI& processor, const std::string& path, const std::atomic<bool>& interrupted)
{
    processor.setSourceFile (std::make_shared<juce::File> (fileFromArgument (path)));
    // Decoding an hour of MP3 takes seconds: an interrupt stops it between blocks.
    if (! runWatched ([&processor] { processor.loadFile(); }, [&] { if (interrupted) processor.cancel(); }))
        return noThreadReason;
    // A reason fails the load even beside the status Loaded. The result holds a string even if the
    // reason is empty, so test for a value, not for text.
    if (processor.status.load() != Loaded || processor.loadFailureReason.isNotEmpty())
        return processor.loadFailureReason.toStdString();
    auto warnings = processor.loadWarnings;
    warnings.addArray (processor.masteringWarnings);
    for (const auto& warning : warnings)
        std::cerr << "velmora-cli: warning: '" << path << "': " << warning << "\n";
    return std::nullopt;
}
