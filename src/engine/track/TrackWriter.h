#pragma once

#include "Dither.h"
#include "Mp3Writer.h"
#include "TrackFormat.h"
#include "TrackTags.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

struct ExportSettings
{
    int bitDepth = 24;         // 16, 24 or 32 (not FLAC); 32 bits are never dithered
    TrackFormat format = TrackFormat::wav;
    DitherType dither = DitherType::none;
    Mp3Writer::Mode mp3Mode = Mp3Writer::Mode::cbr320;
    int opusBitrate = 160000; // bits a second
    TrackTags tags {};
};

// Whether the settings and the place can take a track at all, so a long job
// is not run for a file that cannot be written.
juce::Result checkTrackExport (const ExportSettings& settings, const juce::File& target);
// Whether the format holds a track at `sampleRate` (MP3 stops at 48 kHz).
juce::Result checkTrackRate (const ExportSettings& settings, double sampleRate);

// Writes a dithered copy of `track` as integer PCM, dithering and encoding
// block by block; `track` itself is left as it is. The file appears whole or
// not at all: it is written beside the target and renamed over it once
// complete, so a failure or an interruption (`interrupted` turning true)
// never leaves a partial file nor destroys an existing one. Fails with a
// short phrase giving the reason, e.g. for 32-bit AIFF or a full disk.
// `progress`, given, follows the share of the frames written, 0 to 1.
juce::Result writeProcessedTrack (const juce::AudioBuffer<float>& track, double sampleRate,
                                  const ExportSettings& settings, const juce::File& target,
                                  const std::atomic<bool>* interrupted = nullptr, std::atomic<float>* progress = nullptr);
