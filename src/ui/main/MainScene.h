#pragma once

#include "ui/console/Master.h"
#include "ui/analysis/RealTimeDisplay.h"
#include "engine/processor/ProcessorTypeI.h"
#include "engine/reference/ReferenceTrack.h"
#include "shared/ParameterTable.h"
#include "UncoveredAreaRepainter.h"
#include "shared/BackgroundWork.h"
#include "ui/album/AlbumScene.h"
#include "ui/export/SaveScene.h"
#include "ui/overlays/InputDialogComponent.h"
#include "ui/overlays/InstructionOverlay.h"
#include "ui/overlays/OptionsScene.h"
#include "ui/overlays/ProcessingScene.h"
#include "ui/overlays/UserFeedbackComponent.h"
#include "ui/overlays/VelmoraIcon.h"
#include "ui/waveform/PlayerComponent.h"
#include "ui/waveform/TrackMeasurer.h"
#include "ui/waveform/WaveFormView.h"
#include "ui/widgets/NavPanelButton.h"
#include "ui/widgets/NToggle.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLKnobLabel.h"

#include <array>
#include <functional>
#include <thread>

// The application's one screen: header with presets, mode switch and the
// PROCESS and SAVE buttons; the waveform panel; the eight mastering knobs;
// the strip with processing rate, ceiling and TRUE PEAK; the console column;
// and the overlays it shows on demand. Laid out for 1040 by 540 only. It
// never waits for the processor: workers run loads and jobs, and the 50 ms
// timer follows them through the processor's published fields.
class MainScene : public NComponent,
                  public VLKnobListener,
                  public VLButtonListener,
                  public ProcessorListener,
                  public juce::Slider::Listener,
                  public juce::Timer,
                  public juce::KeyListener,
                  public juce::FileDragAndDropTarget,
                  public juce::ComboBox::Listener
{
public:
    static constexpr int knobCount = masteringKnobCount;

    explicit MainScene (std::shared_ptr<ProcessorTypeI> processorToUse);
    ~MainScene() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void handleComponentEvent (NComponent* source, int code, void* data) override;
    void knobValueChanged (VLKnob* knob) override;
    void buttonClicked (VLButton* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    void refreshPresetList (int index);
    void applyPreset (int id);
    // Puts `values` on the knobs, the options' knobs, the ceiling and TRUE
    // PEAK, without telling anyone.
    void showOnControls (const ParameterSet& values);
    void switchToProcessMode();
    void switchToRealtimeMode();
    void updateWaveformAlphas();
    void browseForFile();
    // Measures the reference the settings remember; one that has gone is
    // reported and cleared.
    void restoreReference();

    // Quits when nothing would be lost; else asks first: a running job can
    // be cancelled, an unsaved master saved or discarded, or the quit
    // called off. `quit` runs on the message thread, at most once.
    void askBeforeQuitting (std::function<void()> quit);
    bool hasUnsavedMaster() const;
    // Ctrl+Q asks the application to quit, as its window's close button does.
    std::function<void()> onQuitRequested;

    // Opens a track as a drop does: the extension is checked first, and an
    // unsupported one is refused with the same message. Also the way in for
    // a path given on the command line.
    void openFile (const juce::File& file, bool fromDrop);
    void startLoading (std::shared_ptr<juce::File> file, bool fromDrop);

    // A drag over either waveform view selects that stretch for the next job.
    void waveformDragged (const juce::MouseEvent& event);
    // Loops the player over fractions a..b of the track and selects them for the next job.
    void selectStretch (double a, double b);
    void removeSelection();

    // True while the save, options, album or processing screen covers this one.
    bool isCoveredByOverlay() const;
    void showRealTimeDisplayIfUncovered();

    struct KnobGroup
    {
        VLKnobLabel label;
        VLKnob knob { 1.0f };
    };

    juce::Rectangle<int> headerArea, logoBackArea, waveformArea, knobArea, bottomArea, consoleArea;
    std::array<KnobGroup, knobCount> knobs;
    VLButton processButton, saveButton, savePresetButton, erasePresetButton, truePeakButton, albumButton;
    juce::Label processModeLabel, realtimeModeLabel;
    Components::NToggle modeToggle { this };
    PlayerComponent player;
    WaveFormView sourceView, processedView;
    std::shared_ptr<Components::Modules::RealTimeDisplay> realTimeDisplay = std::make_shared<Components::Modules::RealTimeDisplay>();
    UserFeedbackComponent feedback;
    juce::ComboBox presetBox { "testBox" };
    juce::Slider ceilingSlider;
    juce::Label ceilingLabel, sampleRateLabel;
    juce::ComboBox sampleRateBox;
    Components::NavPanelButton browseButton { this }, optionsButton { this };
    Components::Console::Master master { this };
    ProcessingScene processingScene;
    OptionsScene optionsScene { this };
    SaveScene saveScene;
    AlbumScene albumScene;
    std::shared_ptr<ProcessorTypeI> processor;
    std::unique_ptr<InputDialogComponent> presetDialog;
    InstructionOverlayComponent dropInstruction;
    ProcessInstructionOverlay processInstruction;
    std::unique_ptr<VelmoraIcon> icon;
    juce::Component logoHolder;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<juce::FileChooser> fileChooser;
    int selectionActive = 0;
    int presetRefreshPending = 0;
    int presetIndexToSelect = 0;

private:
    void buildControls();
    // The album screen masters with what the controls say when it starts.
    void setUpAlbum();
    void handleStatusChange();
    void handleLoadResult();
    void pollWaveforms();
    void setButtonEnabled (VLButton& button, bool enabled);
    void askToProcess();
    void startProcessing();
    // The options screen's OVERSAMPLING and TRUE PEAK MODE, for PROCESS and
    // the realtime chain alike.
    void applyMasteringOptions();
    MasteringOptions chosenMasteringOptions() const;
    // The rate the box asks for; 0 keeps the track's own.
    double chosenProcessingRate() const;
    // MATCH REFERENCE is on and a reference is held.
    bool isMatchingReference() const;
    // What PROCESS brings the master to, as a sentence for its confirmation.
    juce::String whatProcessAims() const;
    void askToErasePreset();
    // Shows a trailing " *" on the chosen preset's name while the controls
    // differ from it. The box then has no item selected, so choosing the
    // preset again applies it again.
    void markPresetIfEdited();
    void showProblem (const juce::String& title, const juce::String& message);
    void placePlayheads();
    // Plays the loaded (A) or processed (B) track, if that view holds one.
    void chooseTrack (bool processedTrack);
    double deviceSampleRate() const;

    // Runs a claimed load or job; they never overlap, so one thread serves.
    // Joined before the next starts and when the screen goes, so quitting
    // waits for it instead of leaving it to outlive the program.
    void startWorker (std::function<void()> work);
    std::thread worker;

    // Set when this screen started a load, until the timer has seen it end.
    bool loadPending = false;
    // Whether the processed track belongs to the loaded one and can be saved.
    bool hasProcessedTrack() const;

    UncoveredAreaRepainter uncoveredAreas { [this] (juce::Rectangle<int> screenArea)
                                            {
                                                auto* window = getTopLevelComponent();
                                                window->repaint (window->getLocalArea (nullptr, screenArea));
                                            } };

    // Each view's loudness figures, measured beside everything else.
    TrackMeasurer sourceMeasurer, processedMeasurer, savedMeasurer;
    juce::File savedFile;
    // Whether the master shown was written since it was processed.
    bool masterSaved = false;
    bool quitQuestionOpen = false;
    // The quit a "Save" answer put off until the master is written.
    std::function<void()> quitAfterSave;
    // The message after a save: the file, its folder and, once measured, its figures.
    void showSaved (const juce::String& figures);
    void measureProcessedTrack();
    void showMeasurements();

    // MATCH: A and B measured over the stretch compared (the selection,
    // else the processed range), then levelled by the player.
    TrackMeasurer comparedSourceMeasurer, comparedResultMeasurer;
    std::optional<TrackAnalysis> comparedSource, comparedResult;
    void compareLevels();
    void takeComparedLevels();

    // The reference: chosen on the options screen, measured and held on a
    // thread of its own, played with key R, matched by PROCESS when MATCH
    // REFERENCE is on.
    BackgroundWork<ReferenceLoad> referenceLoader;
    juce::File referenceFile, measuringFile;
    std::shared_ptr<const MeasuredTrack> reference;
    std::optional<double> loadedLufs, processedLufs;
    void setUpReference();
    void chooseReference();
    void measureReference (const juce::File& file);
    void takeReference();
    void forgetReference();
    void playReference();
    void updateReferenceGain();

    // The preset last applied and the values it gave the controls.
    int appliedPresetId = 0;
    ParameterSet appliedParameters {};

public:
    // The controls' history: each knob turn (a whole drag), ceiling move,
    // TRUE PEAK switch and preset choice is one step, undone with Ctrl+Z and
    // redone with Ctrl+Shift+Z or Ctrl+Y.
    struct ControlsState
    {
        ParameterSet parameters {};
        int presetId = 0;
        ParameterSet presetParameters {};
        bool operator== (const ControlsState& other) const
        {
            return parameters == other.parameters && presetId == other.presetId && presetParameters == other.presetParameters;
        }
    };
    ControlsState currentControls() const;
    // Puts every control, the realtime chain and the preset box as `state` has them.
    void showControls (const ControlsState& state);
    void beginControlsEdit();
    void endControlsEdit();
    void knobDragStarted (VLKnob* knob) override;
    void knobDragEnded (VLKnob* knob) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    juce::UndoManager controlsHistory;

private:
    ControlsState editStart;
    bool editing = false;
    bool presetChoiceIsAPersons = true;
};
