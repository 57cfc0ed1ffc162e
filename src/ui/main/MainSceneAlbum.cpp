// The album screen, fed by this screen's controls and presets.
#include "MainScene.h"

#include "persistence/AppData.h"

// Both callbacks read the controls, options and presets when called, not now, so later changes
// reach the album screen. It gets a list file only when a data folder path is set.
void MainScene::setUpAlbum()
{
    albumScene.currentControls = [this] { return AlbumScene::Controls { readMasteringParameters(), chosenMasteringOptions(), chosenProcessingRate() }; };
    albumScene.presets = [this]() -> const std::vector<Preset>& { return processor->presets; };
    if (const auto target = targetLoudnessLufs())
        albumScene.showTargetLoudness (*target);
    if (dataFolderPath.isNotEmpty())
        albumScene.keepListIn (juce::File (dataFolderPath).getChildFile ("album.xml"));
    addChildComponent (albumScene);
}
