#pragma once

#include "engine/analysis/TrackAnalysis.h"
#include "engine/processor/IProcessor.h"
#include "engine/track/TrackWriter.h"
#include "shared/BackgroundWork.h"
#include "ui/widgets/NComponent.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLCloseButton.h"

#include <array>
#include <optional>

// The overlay in which the processed track is written to disk: bit depth,
// dither and file type (MP3 and Opus among them), then SAVE and a "Save as"
// dialog. A lossy file that decodes over the ceiling is said to, with the
// ceiling that keeps it under. Title, artist, album, track number and
// ISRC, when entered, are written into the file. The file is
// written on a worker, its progress shown, and CANCEL stops it with nothing
// left behind; the window stays responsive meanwhile. A file is written
// whole or not at all; a failure is shown and the screen stays open.
class SaveScene : public NComponent,
                  public VLButtonListener,
                  public VLCloseButtonListener,
                  private juce::Timer
{
public:
    SaveScene();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (VLButton* button) override;
    void closeButtonClicked (VLCloseButton* button) override;

    // The name offered in the dialog: the loaded file's base name, its
    // folder, ".velmora." and the chosen type.
    juce::File suggestedFile() const;

    // What the dialog does with the user's answer; an empty file is a cancel.
    void fileChosen (const juce::File& chosen);

    ExportSettings currentSettings() const;
    // The tags entered; none, with `problem` saying why, when one cannot be written.
    std::optional<TrackTags> enteredTags (juce::String& problem) const;

    juce::Colour backgroundColour { 0xEE272B2E };
    std::shared_ptr<IProcessor> processor;
    juce::Label bitDepthLabel { {}, "Target bitrate:" };
    VLButton bits16Button, bits24Button, bits32Button;
    juce::Label fileTypeLabel { {}, "Target file type:" };
    VLButton wavButton, aiffButton, flacButton, mp3Button, opusButton;
    juce::Label ditherLabel { {}, "Target dithering:" };
    juce::ComboBox ditherBox;
    juce::Label tagsLabel { {}, "Tags:" };
    // Title, artist, album, track number and ISRC, in the order of `tagKeys`.
    std::array<juce::TextEditor, 5> tagEditors;
    static constexpr std::array<const char*, 5> tagKeys { "title", "artist", "album", "track", "isrc" };
    VLButton saveButton, cancelButton;
    juce::Label progressLabel;
    VLCloseButton closeButton;
    int bitDepth = 16;
    juce::String fileFormat = "wav";
    std::unique_ptr<juce::FileChooser> fileChooser;
    // Told each file written, after the screen has closed, with its figures
    // as it decodes when they were measured here (a lossy file).
    std::function<void (const juce::File& written, const std::optional<TrackAnalysis>& decoded)> onSaved;

    bool isWriting() const noexcept { return writingTo != juce::File(); }
    // Stops a write under way: nothing of it stays, unless it completed first.
    void cancelWriting();

private:
    // What a write gives: its result and, for a lossy file, its figures as
    // it decodes.
    struct Outcome
    {
        juce::Result result;
        std::optional<TrackAnalysis> decoded;
    };

    std::array<VLButton*, 8> choiceButtons();
    void chooseBitDepth (int depth);
    // Bit depth and dither mean nothing to a lossy file; only WAV holds 32 bits.
    void enableChoicesForFormat();
    void chooseFormat (const juce::String& format);
    void showFailure (const juce::String& message);
    // Starts writing the processed track into `target` in `format`, or says why not.
    void writeTo (const juce::File& target, TrackFormat format);
    void timerCallback() override;
    void showWriting (bool writing);

    BackgroundWork<Outcome> writing;
    float ceilingOfWrite = 0.0f;
    std::atomic<float> writtenShare { 0.0f };
    juce::File writingTo;
    bool cancelled = false;
    // Empty when the processed track can be written now.
    juce::String whyNothingCanBeSaved() const;
};
