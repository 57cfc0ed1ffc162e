#pragma once

#include "AlbumMastering.h"
#include "engine/analysis/Delivery.h"

// One master of an album as SAVE ALBUM wrote it.
struct SavedAlbumTrack
{
    juce::File file;  // none when nothing was written
    Delivery delivery;
};

// The file a track's master goes to in `folder`: `pattern` with {number}
// (two digits) and {title} filled in, made a legal file name, with the
// format's extension; with " (2)" and on when that name is taken, so that
// nothing is written over.
juce::File albumTrackFile (const juce::File& folder, const juce::String& pattern, int number, const juce::String& title, TrackFormat format);

// Writes every master of `masters` into `folder` in `settings`' format,
// titled and numbered in its tags, turned down where `codecSafe` needs it.
// Stops at `interrupted`, leaving the files written before it.
// `progress` follows the share of the masters written.
std::vector<SavedAlbumTrack> saveAlbum (const std::vector<AlbumMaster>& masters, const ExportSettings& settings, const juce::File& folder,
                                        const juce::String& pattern, bool codecSafe, const std::atomic<bool>& interrupted,
                                        std::atomic<float>& progress);
