#include "engine/processor/ProcessorTypeI.h"

#include "shared/Diagnostics.h"

#include <cstdlib>

namespace
{
juce::File folder;
std::unique_ptr<ProcessorTypeI> processor;
}

// The first byte picks the name's extension, and so the reader tried first;
// the rest is the file. The processor loads it as the app would: a track
// that loads has samples that are all numbers, or the load is refused.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setDiagnosticSink ({});
    folder = juce::File::createTempFile ("velmora-fuzz-audio");
    folder.createDirectory();
    processor = std::make_unique<ProcessorTypeI>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const extensions[] = { "wav", "aif", "mp3", "flac" };
    const auto file = folder.getChildFile (juce::String ("input.") + extensions[data[0] % 4]);
    file.replaceWithData (data + 1, size - 1);

    processor->setSourceFile (std::make_shared<juce::File> (file));
    processor->loadFile();
    if (processor->loadFailureReason.isEmpty())
    {
        const auto track = processor->getSourceBuffer();
        for (int channel = 0; channel < track->getNumChannels(); ++channel)
            for (int i = 0; i < track->getNumSamples(); ++i)
                if (! std::isfinite (track->getSample (channel, i)))
                    std::abort();
    }
    file.deleteFile();
    return 0;
}
