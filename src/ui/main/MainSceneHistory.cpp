// The controls' history, for undo and redo.
#include "MainScene.h"

namespace
{
// One step: the controls before and after it.
class ControlsChange : public juce::UndoableAction
{
public:
    ControlsChange (MainScene& sceneToChange, MainScene::ControlsState from, MainScene::ControlsState to)
        : scene (sceneToChange), before (std::move (from)), after (std::move (to))
    {
    }

    // UndoManager also calls this when the step is first performed, so showControls runs once with
    // the values already on screen.
    bool perform() override
    {
        scene.showControls (after);
        return true;
    }

    bool undo() override
    {
        scene.showControls (before);
        return true;
    }

private:
    MainScene& scene;
    MainScene::ControlsState before, after;
};
}

MainScene::ControlsState MainScene::currentControls() const
{
    return { readMasteringParameters(), appliedPresetId, appliedParameters };
}

void MainScene::showControls (const ControlsState& state)
{
    writeMasteringParameters (state.parameters);
    showOnControls (state.parameters);

    appliedPresetId = state.presetId;
    appliedParameters = state.presetParameters;
    // Preset ids start at 1, so id 3 is presets[2]. The range checks come first to keep id 0 or a
    // stale id from indexing the list.
    setButtonEnabled (erasePresetButton, appliedPresetId >= 1 && appliedPresetId <= processor->presetCount
                                             && ! processor->presets[(size_t) appliedPresetId - 1].isProtected);
    markPresetIfEdited();
    processor->updateRealtimeParameters();
}

void MainScene::beginControlsEdit()
{
    // A begin inside an open edit keeps the first starting state, so the step spans the whole
    // edit.
    if (editing)
        return;
    editing = true;
    editStart = currentControls();
}

void MainScene::endControlsEdit()
{
    if (! editing)
        return;
    editing = false;
    // An edit that ends where it began leaves no step, so undo never appears to do nothing because
    // of it.
    if (const auto now = currentControls(); ! (now == editStart))
    {
        // Without a new transaction, UndoManager would join this edit to the previous one and undo
        // both together. It takes ownership of the action.
        controlsHistory.beginNewTransaction();
        controlsHistory.perform (new ControlsChange (*this, editStart, now));
    }
}

void MainScene::knobDragStarted (VLKnob*)
{
    beginControlsEdit();
}

void MainScene::knobDragEnded (VLKnob*)
{
    endControlsEdit();
}

void MainScene::sliderDragStarted (juce::Slider*)
{
    beginControlsEdit();
}

void MainScene::sliderDragEnded (juce::Slider*)
{
    endControlsEdit();
}
