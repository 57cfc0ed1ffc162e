#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

struct PresetList;

// The per-user data folder and its files. Written on the message thread only.
extern juce::String dataFolderPath;
extern juce::String presetsFilePath;
extern juce::String settingsFilePath;

// "gpu" (the default) or "software"; any other text means GPU rendering.
extern juce::String fftRenderEngine;
// Where the open dialog starts: the folder of the last track opened; empty
// until one has been.
extern juce::String lastTrackFolder;
// The integrated loudness PROCESS brings a master to: "off" (the default:
// the chain as it is) or a whole number of LUFS from -30 to -5.
extern juce::String targetLoudness;
// The reference chosen for matching, its folder and name as one path; empty
// when none is chosen.
extern juce::String referenceTrack;
// Whether PROCESS matches that reference (MATCH REFERENCE).
extern bool matchReference;
// How many times the rate PROCESS runs the dynamics at: 1 (the default), 2 or 4.
extern int dynamicsOversampling;
// Whether TRUE PEAK limits the reconstructed peaks (keeping the loudness)
// rather than turning the whole master down (the default).
extern bool truePeakLimits;
extern bool settingsChanged;

// The target as a loudness; none when it is off or not a usable number.
std::optional<double> targetLoudnessLufs();

// Marks the settings changed and writes them at once, so that an app that
// is killed or crashes keeps the change.
void settingHasChanged();

// Remembers the folder of a track just opened, marking the settings changed
// when it is a new one.
void rememberTrackFolder (const juce::File& track);

// Where the open dialog starts: the last track's folder while it exists,
// else the desktop, else the home folder. (A start folder that is missing
// makes the dialog type its name into the name box.)
juce::File openDialogFolder();

// Sets the paths above, creating the data folder if needed.
void locateDataFolder();

// Locates the data folder, then reads the settings and the presets into `presets`.
bool initialiseAppData (const std::shared_ptr<PresetList>& presets);

// False when a settings file exists but cannot be read; the default stays.
bool readSettings();

// Writes the settings file when the setting was changed in this run and the
// file, if any, could be read. True when the file now holds the setting.
bool writeSettings();
