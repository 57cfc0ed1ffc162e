/*
 * Saves an album's masters one after another into a folder as numbered, titled tracks. saveAlbum
 * loads a master's WAV scratch file into memory, takes a free name from albumTrackFile and hands
 * both to deliverMaster, which writes the file and reads it back. A track that fails keeps its
 * reason in its own entry, and the loop goes on to the next one.
 */
#include "AlbumSaving.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
std::optional<juce::AudioBuffer<float>> readScratch (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return std::nullopt;
    juce::AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&samples, 0, samples.getNumSamples(), 0, true, true))
        return std::nullopt;
    return samples;
}
}

juce::File albumTrackFile (const juce::File& folder, const juce::String& pattern, int number, const juce::String& title, TrackFormat format)
{
    const auto usedPattern = pattern.trim().isNotEmpty() ? pattern : juce::String (AlbumList::defaultPattern);
    // Track 7 becomes "07", while 112 stays as it is. The title goes in last, so a "{number}"
    // inside a title is kept as text.
    auto name = usedPattern.replace ("{number}", juce::String (number).paddedLeft ('0', 2)).replace ("{title}", title);
    // A separator in the pattern would write outside the folder.
    name = juce::File::createLegalFileName (name.replaceCharacter ('/', '-')).trim();
    if (name.isEmpty() || name == "." || name == "..")
        name = juce::String (number).paddedLeft ('0', 2);
    const auto extension = extensionOf (format);
    auto file = folder.getChildFile (name + extension);
    // exists() follows links, so a link whose target is gone would pass for a free name, and
    // writing there would go through the link.
    for (int copy = 2; file.exists() || file.isSymbolicLink(); ++copy)
        file = folder.getChildFile (name + " (" + juce::String (copy) + ")" + extension);
    return file;
}

std::vector<SavedAlbumTrack> saveAlbum (const std::vector<AlbumMaster>& masters, const ExportSettings& settings, const juce::File& folder,
                                        const juce::String& pattern, bool codecSafe, const std::atomic<bool>& interrupted,
                                        std::atomic<float>& progress)
{
    std::vector<SavedAlbumTrack> saved;
    for (size_t i = 0; i < masters.size() && ! interrupted; ++i)
    {
        progress = (float) i / (float) masters.size();
        const auto& master = masters[i];
        // The entry is added before anything can fail, so saved[i] belongs to masters[i]. After an
        // interruption the result is shorter than `masters`.
        auto& track = saved.emplace_back();
        if (master.master == juce::File())
            continue;
        auto samples = readScratch (master.master);
        if (! samples)
        {
            track.delivery.written = juce::Result::fail ("its master could not be read from " + master.master.getFullPathName());
            continue;
        }
        auto trackSettings = settings;
        trackSettings.tags.title = master.title;
        trackSettings.tags.trackNumber = (int) i + 1;
        track.file = albumTrackFile (folder, pattern, (int) i + 1, master.title, settings.format);
        // deliverMaster may turn `samples` down, which changes the copy in memory and not the
        // scratch file.
        track.delivery = deliverMaster (*samples, master.sampleRate, trackSettings, track.file, codecSafe, master.ceilingDb, &interrupted);
        if (track.delivery.written.failed() || track.delivery.unreadable)
            track.file = juce::File();
    }
    progress = 1.0f;
    return saved;
}
