#pragma once

#include "AlbumTrackRow.h"
#include "engine/album/AlbumSaving.h"
#include "shared/BackgroundWork.h"
#include "ui/widgets/NComponent.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLCloseButton.h"

// The album screen: tracks added by dialog or drop, put in order, each
// mastered with the knobs or a preset of its own under one loudness rule
// (album gain or every track at the target). PROCESS ALBUM masters them one
// after another on a worker with one progress; SAVE ALBUM writes each into a
// folder by a name pattern, next to what is there rather than over it. The
// list is kept in an XML file of the person's choosing and opened again
// from it, and kept as it changes in the data folder, so that the next start
// shows it again. Each file is tagged with its title and number, and with the
// artist and album title when given. The main screen's track and master
// stay as they were.
class AlbumScene : public NComponent,
                   public VLButtonListener,
                   public VLCloseButtonListener,
                   public juce::ListBoxModel,
                   public juce::FileDragAndDropTarget,
                   private juce::Timer
{
public:
    AlbumScene();
    ~AlbumScene() override;

    // What the main screen's controls give every track: the knobs, the
    // options and the processing rate.
    struct Controls
    {
        ParameterSet knobs {};
        MasteringOptions options;
        double sampleRate = 0.0;
    };
    std::function<Controls()> currentControls;
    // The presets a track may be mastered with.
    std::function<const std::vector<Preset>&()> presets;
    // Where the target starts, until a list says otherwise.
    void showTargetLoudness (double lufs);
    // Keeps the list in `file` as it changes, so that quitting or a crash
    // loses none of it, and opens what the file holds now.
    void keepListIn (const juce::File& file);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (VLButton* button) override;
    void closeButtonClicked (VLCloseButton* button) override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // What the dialogs do with the person's answers; tests call them directly.
    void addTracks (const juce::Array<juce::File>& files);
    void removeTrack (int row);
    void moveTrack (int row, int step);
    void choosePreset (int row, const juce::String& presetName);
    void chooseRule (AlbumList::Rule rule);
    void processAlbum();
    void saveAlbumInto (const juce::File& folder);
    void openList (const juce::File& file);
    void saveList (const juce::File& file);

    bool isWorking() const noexcept { return working != Work::none; }
    void cancelWork();
    // Masters processed and not saved since.
    bool hasUnsavedMasters() const;
    const AlbumList& list() const { return album; }
    juce::String statusOf (int row) const;

    juce::Label titleLabel, ruleLabel, targetLabel, patternLabel, formatLabel, ditherLabel, messageLabel;
    juce::ListBox trackList { "Album tracks", this };
    VLButton addButton, removeButton, upButton, downButton, openListButton, saveListButton;
    VLButton processButton, saveButton, cancelButton;
    juce::ComboBox ruleBox, formatBox, ditherBox;
    juce::Slider targetSlider;
    juce::TextEditor patternEditor, artistEditor, albumTitleEditor;
    double progressShare = 0.0;
    juce::ProgressBar progressBar { progressShare };
    VLCloseButton closeButton;
    juce::Colour backgroundColour { 0xEE272B2E };

private:
    enum class Work
    {
        none,
        processing,
        saving
    };

    void timerCallback() override;
    void takeProcessed (std::vector<AlbumMaster> result);
    void takeSaved (const juce::File& folder, const std::vector<SavedAlbumTrack>& result);
    // The list changed in what the masters depend on: they are gone.
    void forgetMasters();
    void keepList();
    void showOpenedList();
    void showList();
    void showMessage (const juce::String& text);
    void enableControls();
    ExportSettings exportSettings() const;
    std::optional<AlbumJob> jobFor (const Controls& controls, juce::String& problem) const;
    void launchChooser (const juce::String& title, const juce::File& start, const juce::String& patterns, int chooserFlags,
                        std::function<void (const juce::FileChooser&)> answer);

    AlbumList album;
    juce::File keptListFile;
    std::vector<AlbumMaster> masters;
    std::vector<juce::String> statuses;
    bool mastersSaved = false;

    // Declared before the workers, so that they outlive them.
    AlbumMastering mastering;
    std::atomic<float> savedShare { 0.0f };
    BackgroundWork<std::vector<AlbumMaster>> processing;
    BackgroundWork<std::vector<SavedAlbumTrack>> saving;
    juce::File savingInto;
    Work working = Work::none;
    std::unique_ptr<juce::FileChooser> fileChooser;
};
