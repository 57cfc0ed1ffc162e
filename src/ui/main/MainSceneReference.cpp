/*
 * Chooses, measures, plays and forgets the reference track that a master is compared with.
 * Choosing a file or restoring the remembered one starts a load in measureReference; the timer
 * later collects it through takeReference, which makes it the current reference, stores its path
 * and sets its playing level. Until then measuringFile names the file being loaded, while
 * referenceFile still names the one in use. forgetReference undoes all of this and also turns
 * matching off.
 */
#include "MainScene.h"

#include "persistence/AppData.h"
#include "ui/widgets/FileDialogFocus.h"

namespace
{
// Needs a reference whose loudness was measured, since the optional value is read without a test.
// It is shown with one decimal, as in "-9.3 LUFS".
juce::String referenceText (const juce::File& file, const MeasuredTrack& reference)
{
    return file.getFileName() + "   " + juce::String (*reference.analysis.integratedLufs, 1) + " LUFS";
}
}

void MainScene::setUpReference()
{
    optionsScene.onChooseReference = [this] { chooseReference(); };
    optionsScene.onClearReference = [this]
    {
        forgetReference();
        feedback.showMessage ("REF CLEARED", 0);
    };
}

void MainScene::restoreReference()
{
    if (referenceTrack.isEmpty())
        return;
    const juce::File remembered (referenceTrack);
    if (! remembered.existsAsFile())
    {
        // The message below can still name the file, because remembered holds its own copy of the
        // path that forgetReference clears.
        forgetReference();
        showProblem ("Reference gone", "The reference " + remembered.getFullPathName()
                                           + " is no longer there, so it has been cleared. Choose it again on the options screen.");
        return;
    }
    measureReference (remembered);
}

void MainScene::chooseReference()
{
    const juce::File remembered (referenceTrack);
    // Opens in the folder of the last reference if that still exists, else in the usual dialog
    // folder.
    const auto folder = referenceTrack.isNotEmpty() && remembered.getParentDirectory().isDirectory() ? remembered.getParentDirectory()
                                                                                                       : openDialogFolder();
    fileChooser = std::make_unique<juce::FileChooser> ("Select a reference track", folder, trackFilePatterns(), true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled dialog gives an empty file, and the current
                                  // reference stays.
                                  if (chooser.getResult() != juce::File())
                                      measureReference (chooser.getResult());
                              });
    focusFileDialogNameBox();
}

void MainScene::measureReference (const juce::File& file)
{
    measuringFile = file;
    optionsScene.showReference ("Measuring " + file.getFileName() + " ...", reference != nullptr);
    // The file is captured by value, because the loader's function may outlive the argument it
    // came from.
    referenceLoader.start ([file] (const std::atomic<bool>& stop) -> std::optional<ReferenceLoad>
    {
        try
        {
            return loadReference (file, stop, [] (float) {}, true);
        }
        catch (const std::bad_alloc&)
        {
            // Running out of memory becomes an ordinary failed load. The text has no full stop, as
            // takeReference puts it into a sentence of its own.
            return ReferenceLoad { nullptr, "there is not enough memory to hold it" };
        }
    });
}

void MainScene::takeReference()
{
    auto load = referenceLoader.takeResult();
    // Nothing has finished since the last tick.
    if (! load)
        return;
    if (load->reference == nullptr)
    {
        // A file chosen in place of a good reference leaves that one as it
        // was; one remembered from the settings is forgotten.
        if (reference != nullptr)
            optionsScene.showReference (referenceText (referenceFile, *reference), true);
        else
            forgetReference();
        showProblem ("Cannot use the reference", "'" + measuringFile.getFileName() + "' cannot be a reference: " + load->problem + ".");
        return;
    }
    reference = load->reference;
    referenceFile = measuringFile;
    optionsScene.showReference (referenceText (referenceFile, *reference), true);
    // Restoring the remembered reference at the start ends here with the same path, so the
    // settings aren't marked as changed for nothing.
    if (referenceTrack != referenceFile.getFullPathName())
    {
        referenceTrack = referenceFile.getFullPathName();
        settingHasChanged();
    }
    updateReferenceGain();
}

void MainScene::forgetReference()
{
    // The loader comes first, so that a measurement still under way doesn't bring a reference back
    // after it was cleared.
    referenceLoader.forget();
    if (reference != nullptr && player.isSource (reference->samples))
    {
        // The player has to leave the reference's samples before the reference is released below.
        // The loaded track takes over if there is one; the second test finds out whether it did.
        chooseTrack (false);
        // With no track loaded there is nothing else to play.
        if (player.isSource (reference->samples))
            player.reset();
    }
    reference.reset();
    referenceFile = juce::File();
    optionsScene.showReference ("None: PROCESS masters with the chain alone.", false);
    if (referenceTrack.isNotEmpty() || matchReference)
    {
        referenceTrack = {};
        matchReference = false;
        settingHasChanged();
    }
}

void MainScene::playReference()
{
    if (reference == nullptr)
    {
        feedback.showMessage ("R: NO REFERENCE", 1);
        return;
    }
    // R works in process mode only.
    if (processor->mode.load() != 0)
    {
        feedback.showMessage ("R: PROCESS MODE", 1);
        return;
    }
    player.playReference (reference->samples, reference->sampleRate);
    updateWaveformAlphas();
    // Turns the gain back into decibels for display: a gain of 0.5 shows as "R -6.0 dB".
    // Reductions smaller than 0.05 dB would round to zero and show as a plain "R".
    const auto down = juce::Decibels::gainToDecibels (player.referenceGain.load());
    // Short: the corner holds a dozen letters; the name is on the options screen.
    feedback.showMessage (down < -0.05f ? "R " + juce::String (down, 1) + " dB" : juce::String ("R"), 1);
}

void MainScene::updateReferenceGain()
{
    if (reference == nullptr)
        return;
    // Heard at the loudness of what it is compared with: the master when
    // there is one, else the loaded track; with MATCH, at the level A and B
    // are levelled to. Turned down only, so that nothing can clip.
    auto compared = processedLufs ? processedLufs : loadedLufs;
    // Matching levels A and B to the quieter of the two: with the loaded track at -18 LUFS and the
    // master at -10, the reference is compared with -18.
    if (player.levelsMatched() && loadedLufs && processedLufs)
        compared = std::min (*loadedLufs, *processedLufs);
    // A reference at -8 LUFS against a master at -10 is 2 dB above and is turned down by 2 dB, a
    // gain of about 0.79. One at -14 is 4 dB below, which the maximum turns into 0, so the gain
    // stays 1. With nothing to compare, it is 1 as well.
    const auto above = compared ? *reference->analysis.integratedLufs - *compared : 0.0;
    player.referenceGain = juce::Decibels::decibelsToGain ((float) -std::max (0.0, above));
}
