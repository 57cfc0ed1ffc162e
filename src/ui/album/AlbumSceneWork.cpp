// The album's list as the person edits it, and the work its buttons start.
#include "AlbumScene.h"

#include "engine/parameters/ControlValues.h"
#include "engine/track/FileNameFields.h"
#include "persistence/AppData.h"

namespace
{
// One decimal: -14.04 gives "-14.0 LUFS".
juce::String lufsText (double lufs)
{
    return juce::String (lufs, 1) + " LUFS";
}

struct FormatChoice
{
    TrackFormat format;
    int bitDepth;
    // Rows that leave the mode out get 320 kbit/s, so only the V0 row has to name one.
    Mp3Writer::Mode mp3Mode = Mp3Writer::Mode::cbr320;
};

// In the order of the file-type box.
constexpr FormatChoice formatChoices[] = {
    { TrackFormat::wav, 16 },  { TrackFormat::wav, 24 },  { TrackFormat::wav, 32 },
    { TrackFormat::aiff, 16 }, { TrackFormat::aiff, 24 }, { TrackFormat::flac, 16 },
    { TrackFormat::flac, 24 }, { TrackFormat::mp3, 16 },  { TrackFormat::mp3, 16, Mp3Writer::Mode::v0 },
    { TrackFormat::opus, 16 },
};
}

// Adds what can be opened and names the rest in one message, so one wrong file does not stop the
// others. New tracks have no preset and follow the knobs; a file already in the list is added
// again.
void AlbumScene::addTracks (const juce::Array<juce::File>& files)
{
    // A running job's results are matched to the rows by position, so the list must not change
    // under it.
    if (isWorking())
        return;
    juce::StringArray refused;
    for (const auto& file : files)
    {
        if (file.isDirectory() || ! hasTrackExtension (file.getFullPathName()))
            refused.add (file.getFileName());
        else
            album.tracks.push_back ({ file, {} });
    }
    // The next dialog opens where these came from, as it does for a track.
    if (! album.tracks.empty())
        rememberTrackFolder (album.tracks.back().file);
    forgetMasters();
    keepList();
    showList();
    if (! refused.isEmpty())
        showMessage ("Not added, as no track is opened from such a file: " + refused.joinIntoString (", ") + ".");
}

// The masters all go, not just this track's: under album gain they depend on one another.
void AlbumScene::removeTrack (int row)
{
    if (isWorking() || row < 0 || row >= getNumRows())
        return;
    album.tracks.erase (album.tracks.begin() + row);
    forgetMasters();
    keepList();
    showList();
    // Selects the track that moved into the gap, or the new last one: removing row 2 of three
    // gives min (2, 1) = 1.
    trackList.selectRow (std::min (row, getNumRows() - 1));
}

// Exchanges two rows; the buttons pass a step of -1 or 1. A move past either end does nothing.
void AlbumScene::moveTrack (int row, int step)
{
    const auto to = row + step;
    if (isWorking() || row < 0 || row >= getNumRows() || to < 0 || to >= getNumRows())
        return;
    // The order changes no master: each moves with its track.
    std::swap (album.tracks[(size_t) row], album.tracks[(size_t) to]);
    // Masters are there for every row or were dropped; the size check skips the swap when there
    // are none.
    if (masters.size() == album.tracks.size())
        std::swap (masters[(size_t) row], masters[(size_t) to]);
    // Checked apart from the masters, because a list just opened has statuses and no masters.
    if (statuses.size() == album.tracks.size())
        std::swap (statuses[(size_t) row], statuses[(size_t) to]);
    keepList();
    showList();
    trackList.selectRow (to);
}

void AlbumScene::choosePreset (int row, const juce::String& presetName)
{
    // Choosing the preset the track already has returns here, which spares the masters.
    if (isWorking() || row < 0 || row >= getNumRows() || album.tracks[(size_t) row].presetName == presetName)
        return;
    album.tracks[(size_t) row].presetName = presetName;
    forgetMasters();
    keepList();
    showList();
}

void AlbumScene::chooseRule (AlbumList::Rule rule)
{
    // The box is set for callers other than the box itself, and without notification, so that
    // onChange does not call back into this method.
    ruleBox.setSelectedId (rule == AlbumList::Rule::albumGain ? 1 : 2, juce::dontSendNotification);
    if (album.rule == rule)
        return;
    album.rule = rule;
    forgetMasters();
    keepList();
    showList();
}

// The masters, statuses and saved mark go together, as all three describe the same mastering. The
// screen is not refreshed here; callers use showList() for that.
void AlbumScene::forgetMasters()
{
    masters.clear();
    statuses.clear();
    mastersSaved = false;
}

bool AlbumScene::hasUnsavedMasters() const
{
    return ! masters.empty() && ! mastersSaved;
}

ExportSettings AlbumScene::exportSettings() const
{
    // The box's id less one: id 2 gives index 1, WAV at 24 bits. With nothing selected the id is
    // 0, and the clamp turns -1 into the first format.
    const auto index = std::clamp (formatBox.getSelectedId() - 1, 0, (int) std::size (formatChoices) - 1);
    ExportSettings settings;
    settings.format = formatChoices[index].format;
    settings.bitDepth = formatChoices[index].bitDepth;
    settings.mp3Mode = formatChoices[index].mp3Mode;
    // The writer dithers neither a lossy file nor 32 bits.
    settings.dither = (DitherType) ditherBox.getSelectedId();
    settings.tags.artist = album.artist;
    settings.tags.album = album.title;
    return settings;
}

// Gathers all that mastering needs into one value, so the worker need not read the list or the
// controls. Options, rate, rule and target are common to the album; only the parameters differ by
// track. On the first preset that cannot be found it fills `problem` and returns nothing.
std::optional<AlbumJob> AlbumScene::jobFor (const Controls& controls, juce::String& problem) const
{
    AlbumJob job;
    job.rule = album.rule;
    job.targetLufs = album.targetLufs;
    job.options = controls.options;
    job.targetSampleRate = controls.sampleRate;
    for (const auto& track : album.tracks)
    {
        auto parameters = controls.knobs;
        // An empty preset name means the track follows the knobs.
        if (track.presetName.isNotEmpty())
        {
            const auto& known = presets();
            // The list stores a preset's name, not its values, so the preset is looked up now and
            // may have gone since it was chosen.
            const auto preset = std::find_if (known.begin(), known.end(), [&track] (const Preset& p) { return p.name == track.presetName; });
            if (preset == known.end())
            {
                problem = "There is no preset named \"" + track.presetName + "\" any more, for " + track.file.getFileName()
                          + ". Choose another for it.";
                return std::nullopt;
            }
            parameters = controlParameters (*preset);
        }
        job.tracks.push_back ({ track.file, parameters });
    }
    return job;
}

void AlbumScene::processAlbum()
{
    if (isWorking() || album.tracks.empty() || currentControls == nullptr)
        return;
    juce::String problem;
    // Built before the old masters are forgotten, so a missing preset leaves them in place.
    auto job = jobFor (currentControls(), problem);
    if (! job)
    {
        showMessage (problem);
        return;
    }
    forgetMasters();
    // Set before showList(), which then switches the editing controls off and shows the progress
    // bar and CANCEL.
    working = Work::processing;
    // The job is moved into the worker's function. The stop flag goes unused, as cancelWork()
    // stops this work through mastering.cancel().
    processing.start ([this, job = std::move (*job)] (const std::atomic<bool>&) { return std::optional (mastering.run (job)); });
    showMessage ("Mastering the album.");
    showList();
    // The timer looks in ten times a second and takes the result on the message thread, so the
    // worker never touches the list or the statuses.
    startTimer (100);
}

// Checks what it can before the worker starts, so that an unsuitable folder, format or sample rate
// is reported at once and no file is written.
void AlbumScene::saveAlbumInto (const juce::File& folder)
{
    if (isWorking() || masters.empty())
        return;
    const auto settings = exportSettings();
    // The first track's file name stands for the whole album in this check.
    if (const auto check = checkTrackExport (settings, albumTrackFile (folder, album.namePattern, 1, masters.front().title, settings.format));
        check.failed())
    {
        showMessage ("Cannot save the album into " + folder.getFullPathName() + ": " + check.getErrorMessage() + ".");
        return;
    }
    // Rates are checked for each master, as each carries its own; tracks that were not mastered
    // have no file to save and are passed over.
    for (const auto& master : masters)
        if (const auto check = checkTrackRate (settings, master.sampleRate); master.master != juce::File() && check.failed())
        {
            showMessage ("Cannot save " + master.title + " as " + formatBox.getText() + ": " + check.getErrorMessage() + ".");
            return;
        }
    working = Work::saving;
    savingInto = folder;
    // Reset so that the bar does not start from the last save's share. The worker below gets
    // copies of the masters' entries, the settings and the pattern.
    savedShare = 0.0f;
    // A lossy file is turned down until it decodes under its ceiling: the
    // album is delivered, not previewed.
    saving.start ([this, settings, folder, toSave = masters, pattern = album.namePattern] (const std::atomic<bool>& stop)
                  { return std::optional (saveAlbum (toSave, settings, folder, pattern, true, stop, savedShare)); });
    showMessage ("Saving the album into " + folder.getFullPathName() + ".");
    showList();
    startTimer (100);
}

// Only asks for a stop. `working` stays set until timerCallback() collects the result, so the
// controls come back when the worker has really ended, and what it finished is still shown.
void AlbumScene::cancelWork()
{
    if (working == Work::processing)
        mastering.cancel();
    else if (working == Work::saving)
        saving.requestStop();
}

void AlbumScene::timerCallback()
{
    if (working == Work::processing)
    {
        progressShare = mastering.progress();
        // Comes before the result is taken, so that the closing message of takeProcessed() is not
        // overwritten by a stage.
        showMessage (mastering.stage());
        // Holds nothing until the worker is done; until then this just updates the progress.
        if (auto result = processing.takeResult())
            takeProcessed (std::move (*result));
    }
    else if (working == Work::saving)
    {
        progressShare = savedShare.load();
        if (auto result = saving.takeResult())
            takeSaved (savingInto, *result);
    }
    // takeProcessed() and takeSaved() set `working` back to none, which ends the timer here.
    if (! isWorking())
        stopTimer();
}

void AlbumScene::takeProcessed (std::vector<AlbumMaster> result)
{
    working = Work::none;
    masters = std::move (result);
    statuses.clear();
    auto mastered = 0;
    for (const auto& master : masters)
    {
        juce::String status;
        if (master.master != juce::File())
        {
            ++mastered;
            // Reads like "-18.3 LUFS -> -14.0 LUFS". Without a source loudness the first half is
            // left out, and without a target loudness "mastered" stands in its place.
            status = (master.sourceLufs ? lufsText (*master.sourceLufs) + " -> " : juce::String())
                     + (master.targetLufs ? lufsText (*master.targetLufs) : juce::String ("mastered"));
            if (master.shortfall.isNotEmpty())
                status << " (" << master.shortfall << ")";
        }
        else
            status = master.failure.isNotEmpty() ? "Not mastered: " + master.failure : juce::String ("Not mastered");
        // Pushed for failed tracks too, so that the statuses stay level with the rows.
        statuses.push_back (status);
    }
    const auto count = (int) masters.size();
    showMessage (mastered == count ? "The album is mastered: " + juce::String (count) + " tracks. SAVE ALBUM writes them into a folder."
                                   : juce::String (mastered) + " of " + juce::String (count)
                                         + " tracks are mastered; the list says why the others are not.");
    showList();
}

void AlbumScene::takeSaved (const juce::File& folder, const std::vector<SavedAlbumTrack>& result)
{
    working = Work::none;
    auto written = 0;
    // Bounded by both sizes, because a cancelled save may return fewer results than there are
    // tracks.
    for (size_t i = 0; i < result.size() && i < statuses.size(); ++i)
    {
        const auto& saved = result[i];
        if (saved.file == juce::File())
        {
            if (saved.delivery.written.failed())
                statuses[i] = "Not saved: " + saved.delivery.written.getErrorMessage();
            else if (saved.delivery.unreadable)
                statuses[i] = "Not saved: it could not be read back, so it was removed";
            // With neither reason given, the row keeps the status it had, such as why it was not
            // mastered.
            continue;
        }
        ++written;
        const auto& analysis = *saved.delivery.analysis;
        statuses[i] = "Saved as " + saved.file.getFileName() + ": "
                      + (analysis.integratedLufs ? lufsText (*analysis.integratedLufs) : juce::String ("no loudness")) + ", "
                      + juce::String (analysis.truePeakDbtp, 2) + " dBTP";
        if (saved.delivery.turnedDownDb > 0.0)
            statuses[i] << ", turned down " << juce::String (saved.delivery.turnedDownDb, 2) << " dB to decode under the ceiling";
    }
    // A cancelled save shows either as missing results or as a track marked as interrupted.
    const auto interrupted = result.size() < masters.size()
                             || std::any_of (result.begin(), result.end(), [] (const SavedAlbumTrack& saved) { return saved.delivery.wasInterrupted; });
    // After a cancelled save hasUnsavedMasters() is true, even if some files were written.
    mastersSaved = written > 0 && ! interrupted;
    showMessage (juce::String (written) + (written == 1 ? " file" : " files") + " written into " + folder.getFullPathName()
                 + (interrupted ? "; the save was cancelled before the rest." : "."));
    showList();
}

void AlbumScene::openList (const juce::File& file)
{
    if (isWorking())
        return;
    juce::String problem;
    const auto opened = readAlbumList (file, problem);
    // The album is replaced only once the file has been read in full, so a bad file leaves the
    // present list and its masters as they were.
    if (! opened)
    {
        showMessage ("Cannot open " + file.getFileName() + " as an album list: " + problem + ".");
        return;
    }
    album = *opened;
    showOpenedList();
    // Writes the opened list to the kept file. Later edits go there as well, not to the file
    // opened here; saveList() writes to a file of the person's choosing.
    keepList();
    showMessage ("Opened " + file.getFullPathName() + ".");
}

void AlbumScene::showOpenedList()
{
    forgetMasters();
    // forgetMasters() has emptied the statuses, so one pushed per track lines up with the rows. A
    // missing file stays in the list and is only marked.
    for (const auto& track : album.tracks)
        statuses.push_back (track.file.existsAsFile() ? juce::String() : juce::String ("Missing: no such file"));
    ruleBox.setSelectedId (album.rule == AlbumList::Rule::albumGain ? 1 : 2, juce::dontSendNotification);
    // Set without notification, so the list keeps its own target even if the slider can only show
    // the nearest tenth.
    targetSlider.setValue (album.targetLufs, juce::dontSendNotification);
    patternEditor.setText (album.namePattern, false);
    artistEditor.setText (album.artist, false);
    albumTitleEditor.setText (album.title, false);
    showList();
}

void AlbumScene::keepListIn (const juce::File& file)
{
    // If the file does not exist yet, the present list stays and is first written at the next
    // change.
    keptListFile = file;
    juce::String problem;
    if (file.existsAsFile())
    {
        if (const auto kept = readAlbumList (file, problem))
        {
            album = *kept;
            showOpenedList();
        }
        else
        {
            // Left as it is for the person to look at, and not kept over.
            keptListFile = juce::File();
            showMessage ("The album list kept in " + file.getFullPathName() + " could not be read: " + problem + ".");
        }
    }
}

void AlbumScene::keepList()
{
    // No file means the list is not kept: either keepListIn() was not called or its file could not
    // be read.
    if (keptListFile == juce::File())
        return;
    // A failed write is only reported; the edit stands in memory and the next change tries again.
    if (const auto kept = writeAlbumList (album, keptListFile); kept.failed())
        showMessage ("The list could not be kept in " + keptListFile.getFullPathName() + ": " + kept.getErrorMessage() + ".");
}

// Writes a separate copy and leaves the kept file's path alone, so later edits do not reach this
// copy.
void AlbumScene::saveList (const juce::File& file)
{
    const auto written = writeAlbumList (album, file);
    showMessage (written.wasOk() ? "The list is saved in " + file.getFullPathName() + "."
                                 : "Cannot save the list in " + file.getFullPathName() + ": " + written.getErrorMessage() + ".");
}
