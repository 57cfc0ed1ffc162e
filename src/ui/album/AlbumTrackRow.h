#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One line of the album's list: its number, its file, the preset it is
// mastered with, and what happened to it last.
class AlbumTrackRow : public juce::Component
{
public:
    AlbumTrackRow();

    // `presetNames` in the list's order; an empty `chosen` is the knobs as they are.
    void show (int row, bool selected, const juce::String& fileName, const juce::StringArray& presetNames, const juce::String& chosen,
               const juce::String& status);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    static constexpr const char* knobsChoice = "Knobs as set";

    // Told the preset chosen for the row (empty for the knobs), and clicks on it.
    std::function<void (int row, const juce::String& preset)> onPresetChosen;
    std::function<void (int row)> onClicked;

    juce::ComboBox presetBox;

private:
    int row = 0;
    bool selected = false;
    juce::String fileName, status;
};
