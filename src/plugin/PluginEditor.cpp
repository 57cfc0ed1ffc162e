/*
 * Builds the plugin's controls, ties them to the processor's parameters and lays them out. The
 * parameter is the one source of truth: a control's movement is sent to it through an attachment,
 * and the attachment's callback then updates the control, just as it does when the host or a
 * preset moves the parameter. Choosing a preset goes to the processor instead, and its new values
 * come back by the same callbacks. The constructor wires everything first, and the layout stores
 * the areas that painting later reads.
 */
#include "PluginEditor.h"

#include "PluginParameters.h"
#include "ui/widgets/MainSceneColours.h"
#include "ui/widgets/TruePeakButton.h"
#include "ui/widgets/ComboBoxStyle.h"

namespace
{
const std::vector<std::string> inputGainChoices { "-24db", "-12db", "0db", "12db", "24db" };
}

VelmoraPluginEditor::VelmoraPluginEditor (VelmoraPluginProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      meter ([&processorToEdit] { return processorToEdit.outputPeak.exchange (0.0f, std::memory_order_relaxed); }),
      plugin (processorToEdit)
{
    // The eight knobs, then the options screen's two.
    auto next = knobs.begin();
    // Takes the next free group at each call, so the order of the calls below fixes which
    // parameter each element of knobs holds. The last element is left over for INPUT GAIN, which
    // is no mastering parameter and has no spec.
    const auto attachParameterKnob = [this, &next] (int parameter)
    {
        const auto& spec = parameterSpec (parameter);
        next->label.title = spec.title;
        // The label is given the list's address, so the list has to outlive the editor;
        // inputGainChoices is at file scope for the same reason.
        next->label.choices = &spec.labels;
        attachKnob (*next++, PluginParameters::idOf (parameter));
    };
    for (int parameter = 0; parameter < masteringKnobCount; ++parameter)
        attachParameterKnob (parameter);
    for (const auto parameter : optionKnobParameters)
        attachParameterKnob (parameter);
    auto& input = knobs.back();
    input.label.title = "INPUT GAIN";
    input.label.choices = &inputGainChoices;
    attachKnob (input, PluginParameters::inputGainId);

    styleComboBox (presetBox);
    // A combo box keeps id 0 for "nothing selected", so ids are the program's index plus one:
    // program 0 is id 1, and onChange takes the one off again.
    for (int program = 0; program < plugin.getNumPrograms(); ++program)
        presetBox.addItem (plugin.getProgramName (program), program + 1);
    // Shown without a notification, since one would reach onChange and load the preset over values
    // the user or a project has changed since.
    if (const auto program = plugin.getChosenProgram())
        presetBox.setSelectedId (*program + 1, juce::dontSendNotification);
    presetBox.onChange = [this] { plugin.loadProgram (presetBox.getSelectedId() - 1); };
    addAndMakeVisible (presetBox);

    ceilingLabel.setText ("CEILING", juce::dontSendNotification);
    addAndMakeVisible (ceilingLabel);
    ceilingSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    // The attachment also gives the slider its range and present value, so neither is set here.
    ceilingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        plugin.parameters, PluginParameters::idOf (MasteringParameter::ceiling), ceilingSlider);
    addAndMakeVisible (ceilingSlider);

    setUpTruePeakButton (truePeakButton, this);
    truePeakAttachment = std::make_unique<juce::ParameterAttachment> (
        *plugin.parameters.getParameter (PluginParameters::idOf (MasteringParameter::truePeak)),
        [this] (float value)
        {
            truePeakButton.isActive = value > 0.5f;
            truePeakButton.updateColours();
        });
    truePeakAttachment->sendInitialUpdate();
    addAndMakeVisible (truePeakButton);
    addAndMakeVisible (meter);

    // Comes last because it calls resized(), which places the controls set up above.
    setSize (width, height);
}

VelmoraPluginEditor::~VelmoraPluginEditor() = default;

// The knob works in the parameter's own units, not in 0 to 1, so values pass between the two
// unscaled. The callback holds a reference to the group, which is sound because the groups sit in
// a fixed array that never moves them.
void VelmoraPluginEditor::attachKnob (KnobGroup& group, const juce::String& parameterId)
{
    auto& parameter = *plugin.parameters.getParameter (parameterId);
    const auto range = parameter.getNormalisableRange();
    group.knob.setRange (range.start, range.end, range.interval);
    group.knob.setListener (this);
    addAndMakeVisible (group.label);
    addAndMakeVisible (group.knob);
    group.attachment = std::make_unique<juce::ParameterAttachment> (parameter, [&group] (float value)
                                                                    {
                                                                        group.knob.setValue (value);
                                                                        group.knob.repaint();
                                                                    });
    // An attachment reports changes only; without this the knob would not show the parameter's
    // present value.
    group.attachment->sendInitialUpdate();
}

// The listener gets just the knob, so its group is found by address. The attachment skips a value
// the parameter already has, which keeps an update from echoing back and forth.
void VelmoraPluginEditor::knobValueChanged (VLKnob* knob)
{
    for (auto& group : knobs)
        if (&group.knob == knob)
            group.attachment->setValueAsCompleteGesture (knob->getValue());
}

void VelmoraPluginEditor::buttonClicked (VLButton* button)
{
    // The button's own state is not flipped here. The opposite value goes to the parameter, and
    // the attachment's callback then changes isActive and the colours.
    if (button == &truePeakButton)
        truePeakAttachment->setValueAsCompleteGesture (truePeakButton.isActive ? 0.0f : 1.0f);
}

void VelmoraPluginEditor::paint (juce::Graphics& g)
{
    const auto logo = headerArea.withSizeKeepingCentre (96, headerArea.getHeight());
    paintScreenGround (g, headerArea, logo, { knobArea, bottomArea });
    g.setColour (juce::Colours::white);
    g.setFont (13.0f);
    g.drawText ("VELMORA II", logo, juce::Justification::centred);
}

void VelmoraPluginEditor::resized()
{
    // The heights fill the window almost exactly: 56 for the header, then 170 + 10 + 43 = 223 of
    // the 224 left inside the margins.
    auto bounds = getLocalBounds();
    headerArea = bounds.removeFromTop (56);
    auto body = bounds.reduced (10);
    knobArea = body.removeFromTop (170);
    body.removeFromTop (10);
    bottomArea = body.removeFromTop (43);

    auto header = headerArea.reduced (10, 0);
    presetBox.setBounds (header.removeFromLeft (244).withY (15).withHeight (26));
    meter.setBounds (header.removeFromRight (200).withY (15).withHeight (26));

    // INPUT GAIN first, the main screen's eight knobs, then the options screen's two.
    const auto spacing = (float) knobArea.getWidth() / ((float) knobs.size() + 0.4f);
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        // The last group goes to slot 0 and the others move one to the right: with eleven knobs,
        // index 10 takes slot 0 and index 0 takes slot 1. The area is 1060 wide, so slots are 1060
        // / 11.4, about 93 pixels, apart.
        const auto slot = k + 1 == knobs.size() ? 0 : k + 1;
        knobs[k].knob.setBounds ((int) ((float) knobArea.getX() + 45.0f + (float) slot * spacing), knobArea.getY() + 58, 50, 50);
        knobs[k].label.attachToKnob (knobs[k].knob);
    }

    // Cut from the right inwards, so the order of these calls is the order on screen read
    // backwards.
    auto strip = bottomArea.reduced (10, 0);
    truePeakButton.setBounds (strip.removeFromRight (64).withSizeKeepingCentre (64, 21));
    strip.removeFromRight (5);
    ceilingSlider.setBounds (strip.removeFromRight (280).withSizeKeepingCentre (280, 27));
    strip.removeFromRight (5);
    ceilingLabel.setBounds (strip.removeFromRight (60));
}
