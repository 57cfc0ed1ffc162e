/*
 * Calls the widgets' mouse handlers directly with made-up events and checks what they report,
 * which colours they take and which values they reach. A Recorder listens to all the widget
 * families at once and puts their reports into one list, so a single parameterised test can cover
 * them. Presses and knob drags are tables of cases, each run as a test of its own. The remaining
 * tests read the widgets' fields and values without a listener's help.
 */
#include "MouseEvents.h"
#include "ui/widgets/NButton.h"
#include "ui/widgets/NavPanelButton.h"
#include "ui/widgets/NToggle.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLCloseButton.h"
#include "ui/widgets/VLKnob.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Records every event any widget family reports.
struct Recorder : NComponent, VLButtonListener, VLCloseButtonListener, VLKnobListener
{
    // Only this family sends a code; the other handlers store 0, so all reports fit one list.
    void handleComponentEvent (NComponent* source, int code, void*) override { events.emplace_back (source, code); }
    void buttonClicked (VLButton* button) override { events.emplace_back (button, 0); }
    void closeButtonClicked (VLCloseButton* button) override { events.emplace_back (button, 0); }
    void knobValueChanged (VLKnob* knob) override { events.emplace_back (knob, 0); }

    // The sources are bare addresses, since the families report different pointer types. A later
    // match with the widget therefore needs its juce::Component part to start at the reported
    // address.
    std::vector<std::pair<void*, int>> events;
};

// One widget in one state, with the codes that a single press must produce. The factory takes the
// recorder because some widgets want their listener in the constructor and others in a field
// afterwards.
struct PressCase
{
    const char* name;
    std::function<std::unique_ptr<juce::Component> (Recorder&)> make;
    bool disabled;
    std::vector<int> expectedCodes; // empty: nothing is reported

    // GoogleTest finds this function through the argument's type and prints the name instead of
    // the raw bytes of the struct.
    friend void PrintTo (const PressCase& testCase, std::ostream* os) { *os << testCase.name; }
};

std::unique_ptr<juce::Component> toggle (Recorder& r)
{
    auto widget = std::make_unique<Components::NToggle> (&r);
    // The toggle reports its id as the code, hence the 7 expected in the table.
    widget->id = 7;
    return widget;
}

std::unique_ptr<juce::Component> nButton (Recorder& r) { return std::make_unique<Components::NButton> (&r); }

// The code this button reports is its type, so the table expects 9.
std::unique_ptr<juce::Component> navButton (Recorder& r)
{
    auto widget = std::make_unique<Components::NavPanelButton> (&r);
    widget->setType (9); // outside the icons: draws nothing, still reports
    return widget;
}

std::unique_ptr<juce::Component> vlButton (Recorder& r)
{
    auto widget = std::make_unique<VLButton>();
    widget->listener = &r;
    return widget;
}

std::unique_ptr<juce::Component> closeButton (Recorder& r)
{
    auto widget = std::make_unique<VLCloseButton>();
    widget->listener = &r;
    return widget;
}

class Press : public ::testing::TestWithParam<PressCase> {};
}

TEST_P (Press, ReportsOnlyWhereTheFamilyDoes)
{
    const auto& press = GetParam();
    // The recorder and the parent are declared before the widget and so destroyed after it; the
    // widget points to both for as long as it lives.
    Recorder recorder;
    juce::Component parent;
    auto widget = press.make (recorder);
    parent.addAndMakeVisible (*widget);
    widget->setBounds (0, 0, 40, 20);
    parent.setEnabled (! press.disabled); // a disabled parent disables the widget

    // The handler is called directly, so it alone decides whether being disabled matters: the
    // toggle and NButton then stay silent, the other three still report.
    widget->mouseDown (mouseEvent (*widget, { 5.0f, 5.0f }, { 5.0f, 5.0f }));

    std::vector<int> codes;
    for (const auto& [source, code] : recorder.events)
    {
        EXPECT_EQ (source, (void*) widget.get()) << "the widget reports itself as the source";
        codes.push_back (code);
    }
    EXPECT_EQ (codes, press.expectedCodes);
}

// The function at the end turns each case's name into the last part of the test's name. GoogleTest
// accepts only unique names there, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Widgets, Press,
                          ::testing::Values (PressCase { "toggleEnabled", toggle, false, { 7 } },
                                             PressCase { "toggleDisabled", toggle, true, {} },
                                             PressCase { "nButtonEnabled", nButton, false, { 0 } },
                                             PressCase { "nButtonDisabled", nButton, true, {} },
                                             PressCase { "navButtonDisabled", navButton, true, { 9 } },
                                             PressCase { "vlButtonDisabled", vlButton, true, { 0 } },
                                             PressCase { "closeButtonDisabled", closeButton, true, { 0 } }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (NButton, DisabledButtonKeepsItsGreyUnderThePointer)
{
    Recorder recorder;
    Components::NButton button (&recorder);
    button.setEnabled (false);
    button.mouseEnter (mouseEvent (button, {}));
    EXPECT_EQ (button.fillColour, juce::Colour (0xFF444444));
    EXPECT_EQ (button.textColour, juce::Colour (0xFFAAAAAA));
}

TEST (VLButton, ActiveWinsOverMouseOver)
{
    VLButton button;
    button.isActive = true;
    button.mouseEnter (mouseEvent (button, {}));
    // Compared with the button's own active colours rather than fixed values, so a change of
    // palette does not break the test.
    EXPECT_EQ (button.fillColour, button.active.fill);
    EXPECT_EQ (button.textColour, button.active.text);
}

namespace
{
// The start and expected values are normalised, from 0 to 1, and the distances are in pixels. As y
// grows downwards, a negative dy raises the value.
struct DragCase
{
    const char* name;
    float start;
    float step;
    float dx, dy;
    float expected;

    friend void PrintTo (const DragCase& testCase, std::ostream* os) { *os << testCase.name; }
};

class KnobDrag : public ::testing::TestWithParam<DragCase> {};
}

TEST_P (KnobDrag, MovesByTheDistanceOver200Pixels)
{
    const auto& drag = GetParam();
    Recorder recorder;
    VLKnob knob (1.0f);
    knob.setRange (0.0f, 1.0f, drag.step);
    knob.setNormalisedValue (drag.start);
    // Attached after the range and value are set, so that only the drag can add to the events
    // counted below.
    knob.setListener (&recorder);

    const juce::Point<float> down { 25.0f, 25.0f };
    knob.mouseDown (mouseEvent (knob, down, down));
    knob.mouseDrag (mouseEvent (knob, down + juce::Point<float> (drag.dx, drag.dy), down));

    EXPECT_FLOAT_EQ (knob.getValue(), drag.expected);
    EXPECT_EQ (recorder.events.size(), 1u) << "every drag event notifies, even without change";
}

// The result is start + (dx - dy) / 200, snapped to the step and kept within 0 to 1. "upAndRight"
// gives 0.2 + (20 + 40) / 200 = 0.5; "qualityStepSnaps" gives 0.5 + 30 / 200 = 0.65, which is
// nearer to 0.75 than to 0.5.
INSTANTIATE_TEST_SUITE_P (Drags, KnobDrag,
                          ::testing::Values (DragCase { "upFullRange", 0.0f, 0.001f, 0.0f, -200.0f, 1.0f },
                                             DragCase { "pastTheTop", 0.0f, 0.001f, 0.0f, -350.0f, 1.0f },
                                             DragCase { "onePixel", 0.5f, 0.001f, 0.0f, -1.0f, 0.505f },
                                             DragCase { "upAndRight", 0.2f, 0.001f, 20.0f, -40.0f, 0.5f },
                                             DragCase { "downAndRightCancel", 0.4f, 0.001f, 30.0f, 30.0f, 0.4f },
                                             DragCase { "qualityStepSnaps", 0.5f, 0.25f, 0.0f, -30.0f, 0.75f },
                                             DragCase { "belowTheBottom", 0.1f, 0.001f, -100.0f, 0.0f, 0.0f }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (VLKnob, QualityStepHasFiveRestPositionsAndSettersClamp)
{
    VLKnob knob (1.0f);
    knob.setRange (0.0f, 1.0f, 0.25f);

    // The set drops repeats, so 101 inputs leave just the rest positions: 0.12 falls to 0, 0.13
    // rises to 0.25. Quarters are exact in binary, so they can be compared without a tolerance.
    std::set<float> positions;
    for (int i = 0; i <= 100; ++i)
    {
        knob.setNormalisedValue ((float) i / 100.0f);
        positions.insert (knob.getValue());
    }
    EXPECT_EQ (positions, (std::set<float> { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }));

    // setValue takes the range's own units while getValue answers from 0 to 1. So -1.5 becomes
    // (-1.5 + 6) / 6 = 0.75, and values outside the range end at 1 or 0.
    knob.setRange (-6.0f, 0.0f, 0.001f);
    knob.setValue (3.0f);
    EXPECT_EQ (knob.getValue(), 1.0f);
    knob.setValue (-10.0f);
    EXPECT_EQ (knob.getValue(), 0.0f);
    knob.setValue (-1.5f);
    EXPECT_FLOAT_EQ (knob.getValue(), 0.75f);
}

TEST (VLKnob, IsSizedByItsScale)
{
    // The constructor alone sets the size, 50 pixels times the scale, so 0.6 gives 30.
    EXPECT_EQ (VLKnob (1.0f).getBounds(), juce::Rectangle<int> (0, 0, 50, 50));
    EXPECT_EQ (VLKnob (0.6f).getWidth(), 30);
}
