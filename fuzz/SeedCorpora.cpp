/*
 * Writes starting inputs for the fuzzers from the program's own preset text, two short settings
 * documents and a generated tone. Presets and settings are stored as plain files, while each
 * encoded tone is read back and rewritten behind a selector byte. The exit code is 2 for wrong
 * usage and 1 when a tone cannot be written.
 */
#include "persistence/PresetText.h"
#include "support/AudioFixtures.h"

#include <iostream>

// Writes seed corpora under the folder given: presets/, settings/ and audio/,
// each holding files as the program and common encoders write them.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmora_fuzz_seeds FOLDER\n";
        return 2;
    }
    // A relative argument is taken from the working directory; an absolute one stands by itself.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    for (const auto* name : { "presets", "settings", "audio" })
        root.getChildFile (name).createDirectory();

    root.getChildFile ("presets/factory.xml").replaceWithText (factoryPresetText());
    auto presets = factoryPresets();
    presets.resize (2);
    // XML has to escape these characters, so this seed exercises that path.
    presets[1].name = "Mine & <yours>";
    presets[1].isProtected = false;
    root.getChildFile ("presets/user.xml").replaceWithText (presetListText (presets));

    root.getChildFile ("settings/gpu.xml").replaceWithText ("<xml>\n<fftRenderEngine>gpu</fftRenderEngine>\n</xml>");
    root.getChildFile ("settings/software.xml").replaceWithText ("<xml>\n<fftRenderEngine>software</fftRenderEngine>\n</xml>");

    // The audio fuzzer's first byte picks the extension: 0 wav, 1 aif, 2 mp3, 3 flac.
    const auto track = AudioFixtures::tone (2, 2000, 44100.0);
    const std::pair<const char*, char> formats[] = { { "wav", 0 }, { "aif", 1 }, { "mp3", 2 }, { "flac", 3 } };
    for (const auto& [extension, selector] : formats)
    {
        const auto encoded = root.getChildFile (juce::String ("audio/tone.") + extension);
        if (! AudioFixtures::write (encoded, track, 44100.0))
        {
            std::cerr << "could not write " << encoded.getFullPathName() << "\n";
            return 1;
        }
        juce::MemoryBlock bytes;
        encoded.loadFileAsData (bytes);
        // For mp3 the seed is the byte 2 and then the encoded file: the fuzzer takes 2 % 4 = 2,
        // names its input with that extension and loads the rest.
        juce::MemoryBlock seed (&selector, 1);
        seed.append (bytes.getData(), bytes.getSize());
        encoded.replaceWithData (seed.getData(), seed.getSize());
    }
    return 0;
}
