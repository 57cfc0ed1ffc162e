/*
 * Builds and lays out the album screen and turns its clicks, drops and edits into calls on the
 * list. The album is the model: controls write into it, and showList() and enableControls() bring
 * the screen back in line with it. Masters and statuses are matched to tracks by row number, so
 * editing is blocked while a worker runs. What the calls do to the list, and the workers they
 * start, is in AlbumSceneWork.cpp.
 */
#include "AlbumScene.h"

#include "engine/track/FileNameFields.h"
#include "persistence/AppData.h"
#include "ui/widgets/ComboBoxStyle.h"
#include "ui/widgets/FileDialogFocus.h"
#include "ui/widgets/MainSceneColours.h"

namespace
{
void setUpLabel (juce::Label& label, const char* text)
{
    label.setText (text, juce::dontSendNotification);
    label.setEditable (false);
}

// The default black fill doubles as the mark of a plain button, which gets a 1.5 outline; a button
// with a colour of its own gets none.
void setUpButton (VLButton& button, const char* text, VLButtonListener* listener, juce::Colour fill = juce::Colour (0xFF000000))
{
    button.normal.fill = fill;
    button.borderThickness = fill == juce::Colour (0xFF000000) ? 1.5f : 0.0f;
    button.setUp (text, listener);
}
}

// Controls get their first values without notification, so that setting up neither drops masters
// nor writes a list. enableControls() comes last, once every box it reads has a selection.
AlbumScene::AlbumScene()
{
    setUpLabel (titleLabel, "ALBUM");
    titleLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    setUpLabel (ruleLabel, "Loudness rule:");
    setUpLabel (targetLabel, "Target loudness:");
    setUpLabel (patternLabel, "File names ({number}, {title}):");
    setUpLabel (formatLabel, "Target file type:");
    setUpLabel (ditherLabel, "Target dithering:");
    setUpLabel (messageLabel, "Add tracks with ADD or drop them here, then PROCESS ALBUM.");
    messageLabel.setJustificationType (juce::Justification::topLeft);
    for (auto* label : { &titleLabel, &ruleLabel, &targetLabel, &patternLabel, &formatLabel, &ditherLabel, &messageLabel })
        addAndMakeVisible (*label);

    trackList.setRowHeight (30);
    trackList.setColour (juce::ListBox::backgroundColourId, MainSceneColours::background);
    trackList.setMultipleSelectionEnabled (false);
    addAndMakeVisible (trackList);

    setUpButton (addButton, "ADD", this);
    setUpButton (removeButton, "REMOVE", this);
    setUpButton (upButton, "UP", this);
    setUpButton (downButton, "DOWN", this);
    setUpButton (openListButton, "OPEN LIST", this);
    setUpButton (saveListButton, "SAVE LIST", this);
    setUpButton (processButton, "PROCESS ALBUM", this, MainSceneColours::accentGreen);
    setUpButton (saveButton, "SAVE ALBUM", this, MainSceneColours::saveFill);
    setUpButton (cancelButton, "CANCEL", this);
    for (auto* button : { &addButton, &removeButton, &upButton, &downButton, &openListButton, &saveListButton, &processButton, &saveButton })
        addAndMakeVisible (*button);
    // Added hidden; enableControls() shows it, and the progress bar, while work is running.
    addChildComponent (cancelButton);

    for (auto* box : { &ruleBox, &formatBox, &ditherBox })
    {
        styleComboBox (*box);
        addAndMakeVisible (*box);
    }
    ruleBox.addItem ("Album gain: the loudest track at the target", 1);
    ruleBox.addItem ("Every track at the target", 2);
    // Item ids carry the rule: 1 is album gain, 2 is every track at the target. chooseRule() and
    // showOpenedList() use the same two numbers.
    ruleBox.onChange = [this] { chooseRule (ruleBox.getSelectedId() == 2 ? AlbumList::Rule::everyTrackToTarget : AlbumList::Rule::albumGain); };
    ruleBox.setSelectedId (1, juce::dontSendNotification);

    // Ids run from 1 in this order, and exportSettings() takes id - 1 as the index into
    // formatChoices, so both lists must change together. Id 2, chosen below, is index 1: WAV at 24
    // bits.
    formatBox.addItemList ({ "WAV 16 bit", "WAV 24 bit", "WAV 32 bit", "AIFF 16 bit", "AIFF 24 bit", "FLAC 16 bit", "FLAC 24 bit",
                             "MP3 320 kbit/s", "MP3 V0", "Opus 160 kbit/s" },
                           1);
    formatBox.setSelectedId (2, juce::dontSendNotification);
    // The format matters only when saving, so the masters stay; the controls are gone over because
    // dithering depends on it.
    formatBox.onChange = [this] { enableControls(); };
    // exportSettings() casts the id straight to DitherType, so the order here is tied to that
    // enum's values.
    ditherBox.addItemList ({ "None", "Rectangular", "Triangular", "POW-r2" }, 1);
    ditherBox.setSelectedId (1, juce::dontSendNotification);

    targetSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    targetSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    targetSlider.setRange (AlbumList::lowestTarget, AlbumList::highestTarget, 0.1);
    targetSlider.setTextValueSuffix (" LUFS");
    targetSlider.setValue (album.targetLufs, juce::dontSendNotification);
    targetSlider.onValueChange = [this]
    {
        // The comparison keeps the masters when the slider reports the target the list already
        // has. A real change drops them, since they were made for the old loudness.
        if (targetSlider.getValue() != album.targetLufs)
        {
            album.targetLufs = targetSlider.getValue();
            forgetMasters();
            keepList();
        }
    };
    addAndMakeVisible (targetSlider);

    artistEditor.setTextToShowWhenEmpty ("Artist", juce::Colours::grey);
    albumTitleEditor.setTextToShowWhenEmpty ("Album title", juce::Colours::grey);
    // Artist, album title and file name pattern are read when the album is saved, not when it is
    // mastered, so changing them leaves the masters alone. The list is written again at every
    // change of the text.
    artistEditor.onTextChange = [this]
    {
        album.artist = artistEditor.getText().trim();
        keepList();
    };
    albumTitleEditor.onTextChange = [this]
    {
        album.title = albumTitleEditor.getText().trim();
        keepList();
    };
    for (auto* editor : { &artistEditor, &albumTitleEditor })
        addAndMakeVisible (*editor);

    patternEditor.setText (album.namePattern, false);
    patternEditor.onTextChange = [this]
    {
        album.namePattern = patternEditor.getText();
        keepList();
    };
    addAndMakeVisible (patternEditor);

    addChildComponent (progressBar);
    closeButton.listener = this;
    addAndMakeVisible (closeButton);
    enableControls();
}

AlbumScene::~AlbumScene()
{
    // The processing worker's job does not look at its own stop flag, so a running mastering is
    // ended through its own cancel(), here before the members are destroyed.
    mastering.cancel();
}

void AlbumScene::showTargetLoudness (double lufs)
{
    // Sent synchronously, so that onValueChange puts the value into the list before this returns.
    // Call it before keepListIn(): afterwards it would replace the kept list's target and write
    // that to the file.
    targetSlider.setValue (lufs, juce::sendNotificationSync);
}

void AlbumScene::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

// Two columns of fixed width, x 20 to 680 and 700 to 1020, each cut from the top down. The order
// of the removeFrom calls is therefore the order on the screen, and a new line pushes down
// whatever follows it.
void AlbumScene::resized()
{
    closeButton.setBounds (getWidth() - 52, 20, 32, 32);
    titleLabel.setBounds (20, 16, 300, 30);

    // 76 is the 56 above the column and a margin of 20 below it.
    auto left = juce::Rectangle<int> (20, 56, 660, getHeight() - 76);
    trackList.setBounds (left.removeFromTop (324));
    left.removeFromTop (10);
    auto row = left.removeFromTop (26);
    // The second width is worked out from what the first call left: of 660, the artist takes 325,
    // and the title takes 330 of the remaining 335, with a gap of 5.
    artistEditor.setBounds (row.removeFromLeft (row.getWidth() / 2 - 5));
    albumTitleEditor.setBounds (row.removeFromRight (row.getWidth() - 5));
    left.removeFromTop (10);
    row = left.removeFromTop (26);
    for (auto* button : { &addButton, &removeButton, &upButton, &downButton })
    {
        button->setBounds (row.removeFromLeft (80));
        row.removeFromLeft (5);
    }
    saveListButton.setBounds (row.removeFromRight (90));
    row.removeFromRight (5);
    openListButton.setBounds (row.removeFromRight (90));
    left.removeFromTop (10);
    // The message gets all the height left over, as it may run to several lines.
    messageLabel.setBounds (left);

    auto right = juce::Rectangle<int> (700, 56, 320, getHeight() - 76);
    // Takes `right` by reference, so each call moves the column down by 24 + 26 + 8 = 58 pixels
    // for the next one.
    const auto field = [&right] (juce::Label& label, juce::Component& control)
    {
        label.setBounds (right.removeFromTop (24));
        control.setBounds (right.removeFromTop (26));
        right.removeFromTop (8);
    };
    field (ruleLabel, ruleBox);
    field (targetLabel, targetSlider);
    field (patternLabel, patternEditor);
    field (formatLabel, formatBox);
    field (ditherLabel, ditherBox);
    right.removeFromTop (10);
    row = right.removeFromTop (30);
    processButton.setBounds (row.removeFromLeft (155));
    saveButton.setBounds (row.removeFromRight (155));
    right.removeFromTop (10);
    progressBar.setBounds (right.removeFromTop (22));
    right.removeFromTop (8);
    cancelButton.setBounds (right.removeFromTop (26).removeFromLeft (100));
}

int AlbumScene::getNumRows()
{
    return (int) album.tracks.size();
}

// The list box hands over `existing` and owns what is returned, so a component that is not
// returned must be deleted here. Rows are reused as the list scrolls, and show() fills them afresh
// each time.
juce::Component* AlbumScene::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    // The list box may ask about rows past the end of the list; those get no component.
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    auto* line = dynamic_cast<AlbumTrackRow*> (existing);
    if (line == nullptr)
    {
        delete existing;
        line = new AlbumTrackRow();
        // The callbacks take the row number from the component rather than capturing `row`,
        // because the same component may later show another track.
        line->onPresetChosen = [this] (int chosenRow, const juce::String& preset) { choosePreset (chosenRow, preset); };
        line->onClicked = [this] (int clicked) { trackList.selectRow (clicked); };
    }
    // Without a presets function the choice of names is empty, and the row is still shown.
    juce::StringArray names;
    if (presets != nullptr)
        for (const auto& preset : presets())
            names.add (preset.name);
    const auto& track = album.tracks[(size_t) row];
    line->show (row, selected, track.file.getFileName(), names, track.presetName, statusOf (row));
    line->presetBox.setEnabled (! isWorking());
    return line;
}

void AlbumScene::selectedRowsChanged (int)
{
    enableControls();
}

// Statuses may be fewer than the tracks: forgetMasters() empties them, and they come back with a
// mastering or an opened list. A row without one shows nothing.
juce::String AlbumScene::statusOf (int row) const
{
    return row >= 0 && (size_t) row < statuses.size() ? statuses[(size_t) row] : juce::String();
}

void AlbumScene::closeButtonClicked (VLCloseButton*)
{
    // The work goes on while the screen is away; its progress waits here.
    setVisible (false);
}

void AlbumScene::buttonClicked (VLButton* button)
{
    // SAVE ALBUM reads the first track below, so an empty album must not get that far; removing
    // the last track runs enableControls(), which switches its button off.
    if (! button->isEnabled())
        return;
    // -1 when no row is selected; removeTrack() and moveTrack() turn that down themselves.
    const auto selected = trackList.getSelectedRow();
    if (button == &addButton)
        launchChooser ("Add tracks to the album", openDialogFolder(),
                       trackFilePatterns(),
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::canSelectMultipleItems,
                       [this] (const juce::FileChooser& chooser) { addTracks (chooser.getResults()); });
    else if (button == &removeButton)
        removeTrack (selected);
    else if (button == &upButton)
        moveTrack (selected, -1);
    else if (button == &downButton)
        moveTrack (selected, 1);
    else if (button == &processButton)
        processAlbum();
    else if (button == &cancelButton)
        cancelWork();
    else if (button == &saveButton)
        launchChooser ("Choose the folder the album is saved into", album.tracks.front().file.getParentDirectory(), {},
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                       [this] (const juce::FileChooser& chooser)
                       {
                           // A dismissed dialog gives an empty File, and then nothing is saved.
                           if (chooser.getResult() != juce::File())
                               saveAlbumInto (chooser.getResult());
                       });
    else if (button == &openListButton)
        launchChooser ("Open an album list", openDialogFolder(), "*.xml", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [this] (const juce::FileChooser& chooser)
                       {
                           if (chooser.getResult() != juce::File())
                               openList (chooser.getResult());
                       });
    else if (button == &saveListButton)
        launchChooser ("Save the album list", openDialogFolder().getChildFile ("Album.xml"), "*.xml",
                       juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting,
                       [this] (const juce::FileChooser& chooser)
                       {
                           if (chooser.getResult() != juce::File())
                               saveList (chooser.getResult().withFileExtension (".xml"));
                       });
}

bool AlbumScene::isInterestedInFileDrag (const juce::StringArray&)
{
    // Every drag is accepted, so that addTracks() can name the files it refuses instead of the
    // drop silently failing.
    return true;
}

void AlbumScene::filesDropped (const juce::StringArray& files, int, int)
{
    juce::Array<juce::File> dropped;
    for (const auto& path : files)
        dropped.add (juce::File (path));
    addTracks (dropped);
}

// Works everything out anew from the list, the selection, the masters and `working`, so it can be
// called at any time. Call it after changing one of these; showList() does so.
void AlbumScene::enableControls()
{
    const auto idle = ! isWorking();
    const auto selected = trackList.getSelectedRow();
    const auto count = (int) album.tracks.size();
    addButton.setEnabled (idle);
    removeButton.setEnabled (idle && selected >= 0);
    upButton.setEnabled (idle && selected > 0);
    // With three tracks, row 2 is the last and cannot go down; with none selected, -1 fails the
    // first test.
    downButton.setEnabled (idle && selected >= 0 && selected < count - 1);
    openListButton.setEnabled (idle);
    // Stays on during work: saving the list only reads it, and its editing controls are off
    // meanwhile.
    saveListButton.setEnabled (count > 0);
    processButton.setEnabled (idle && count > 0);
    // One mastered track is enough. A track that failed has an empty master file.
    saveButton.setEnabled (idle && std::any_of (masters.begin(), masters.end(), [] (const AlbumMaster& master) { return master.master != juce::File(); }));
    ruleBox.setEnabled (idle);
    formatBox.setEnabled (idle);
    for (auto* editor : { &patternEditor, &artistEditor, &albumTitleEditor })
        editor->setEnabled (idle);
    targetSlider.setEnabled (idle);
    // Dither means nothing to a lossy file or to 32 bits.
    const auto settings = exportSettings();
    ditherBox.setEnabled (idle && ! isLossy (settings.format) && settings.bitDepth != 32);
    cancelButton.setVisible (! idle);
    progressBar.setVisible (! idle);
    for (auto* button : { &addButton, &removeButton, &upButton, &downButton, &openListButton, &saveListButton, &processButton, &saveButton })
        button->updateColours();
    repaint();
}

// updateContent() makes the list box ask for its row count and row components again, which is how
// new names and statuses reach the screen.
void AlbumScene::showList()
{
    trackList.updateContent();
    trackList.repaint();
    enableControls();
}

void AlbumScene::showMessage (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
}

void AlbumScene::launchChooser (const juce::String& title, const juce::File& start, const juce::String& patterns, int chooserFlags,
                                std::function<void (const juce::FileChooser&)> answer)
{
    // launchAsync() returns while the dialog is still open, so the chooser is kept in a member
    // until its answer comes. A second call replaces the first chooser.
    fileChooser = std::make_unique<juce::FileChooser> (title, start, patterns, true);
    fileChooser->launchAsync (chooserFlags, std::move (answer));
    focusFileDialogNameBox();
}
