/*
 * Compares the loudness of one stretch in the source and the processed track. compareLevels drops
 * the earlier figures and, if level matching is on and both tracks have samples, starts a
 * measurement of each. takeComparedLevels collects the figures as they arrive and hands them to
 * the player once both are there.
 */
#include "MainScene.h"

#include "ui/waveform/LoudnessFigures.h"

void MainScene::compareLevels()
{
    comparedSourceMeasurer.forget();
    comparedResultMeasurer.forget();
    comparedSource.reset();
    comparedResult.reset();

    const auto source = processor->getSourceBuffer();
    const auto [result, resultRate] = processor->getProcessedTrack();
    if (! player.levelsMatched() || source->getNumSamples() == 0 || result->getNumSamples() == 0)
        return;

    // Ends are fractions, applied to each track's own length: 0.25 to 0.5 of 1,000,000 samples is
    // 250,000 to 500,000, so tracks at different rates still cover the same part.
    const auto start = selectionActive != 0 ? processor->selectionStart.load() : processor->processedStart.load();
    const auto end = selectionActive != 0 ? processor->selectionEnd.load() : processor->processedEnd.load();
    const auto framesOf = [start, end] (const IProcessor::Buffer& track)
    {
        const auto length = track.getNumSamples();
        return juce::Range<int> ((int) (length * start), (int) (length * end));
    };
    comparedSourceMeasurer.measure (source, framesOf (*source), processor->sourceSampleRate);
    comparedResultMeasurer.measure (result, framesOf (*result), resultRate);
}

void MainScene::takeComparedLevels()
{
    if (auto figures = comparedSourceMeasurer.takeResult())
        comparedSource = std::move (figures);
    if (auto figures = comparedResultMeasurer.takeResult())
        comparedResult = std::move (figures);
    if (! comparedSource || ! comparedResult)
        return;

    const auto loudnessA = comparedSource->integratedLufs;
    const auto loudnessB = comparedResult->integratedLufs;
    player.setComparedLoudness (loudnessA, loudnessB);
    updateReferenceGain();
    if (loudnessA && loudnessB)
        feedback.showMessage ("MATCH: " + juce::String (*loudnessB > *loudnessA ? "B" : "A") + " down "
                                  + juce::String (std::abs (*loudnessB - *loudnessA), 1) + " dB",
                              1);
    // Clearing the pair keeps later calls from announcing the same match again.
    comparedSource.reset();
    comparedResult.reset();
}
