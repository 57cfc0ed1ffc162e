/*
 * Masters synthetic stereo tracks with and without a reference and checks that tone, width,
 * loudness and peaks come out as the reference or target asks. Tracks are generated, changed by
 * known filters, and measured by the same helper whether they serve as reference or as finished
 * master, so both sides of a comparison are read alike. The processor is given its source, levels,
 * reference and target before process() runs the whole job. One test applies the correction on its
 * own, and another loads references from files to see which are refused.
 */
#include "dsp/Biquad.h"
#include "engine/analysis/TonalBalance.h"
#include "engine/chain/MidSideCorrection.h"
#include "engine/processor/ProcessorTypeI.h"
#include "engine/reference/ReferenceTrack.h"
#include "support/AudioFixtures.h"
#include "support/CapturedDiagnostics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
constexpr double rate = 44100.0;

// Broadband like a mix: shaped noise on a beat, its side a quieter noise of
// its own, so that every octave and the width have something to measure.
juce::AudioBuffer<float> mixLikeTrack (double seconds)
{
    const auto frames = (int) (seconds * rate);
    juce::AudioBuffer<float> track (2, frames);
    // The fixed seed makes every track of the same length identical, so a track and its tilted
    // copy differ by the filters alone.
    juce::Random random (3);
    float lowMid = 0.0f, lowSide = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        // Seconds since the last beat, two beats a second. The level jumps to 0.45 on the beat and
        // decays to about 0.254 just before the next one.
        const auto beat = std::fmod (i / rate, 0.5);
        const auto level = 0.25f + 0.2f * (float) std::exp (-beat * 8.0);
        // A gentle fall towards the top, as music has.
        lowMid = 0.9f * lowMid + 0.1f * (random.nextFloat() - 0.5f);
        lowSide = 0.9f * lowSide + 0.1f * (random.nextFloat() - 0.5f);
        const auto mid = level * (4.0f * lowMid + 0.3f * (random.nextFloat() - 0.5f));
        // The side is built like the mid from separate noise and is 0.3 times as strong, about
        // 10.5 dB below it.
        const auto side = 0.3f * level * (4.0f * lowSide + 0.3f * (random.nextFloat() - 0.5f));
        track.setSample (0, i, mid + side);
        track.setSample (1, i, mid - side);
    }
    return track;
}

// A known tilt, by filters the match knows nothing of: more bass, less top.
juce::AudioBuffer<float> tilted (const juce::AudioBuffer<float>& track, double gainDb)
{
    // A copy, so the caller's track stays as it was and can still serve as the unchanged side of a
    // comparison.
    juce::AudioBuffer<float> result (track);
    for (int channel = 0; channel < 2; ++channel)
    {
        // New filters for each channel: they remember past samples, and sharing them would leak
        // one channel into the other.
        Biquad bass, top;
        bass.type = Biquad::lowShelf;
        // Given as a fraction of the sample rate: 200 Hz at 44100 Hz is about 0.0045.
        bass.frequency = 200.0 / rate;
        bass.peakGainDb = 6.0;
        bass.calculateCoefficients();
        top.type = Biquad::highShelf;
        top.frequency = 4000.0 / rate;
        top.peakGainDb = -5.0;
        top.calculateCoefficients();
        auto* samples = result.getWritePointer (channel);
        for (int i = 0; i < result.getNumSamples(); ++i)
            samples[i] = (float) (top.processSample (bass.processSample (samples[i])) * std::pow (10.0, gainDb / 20.0));
    }
    return result;
}

MeasuredTrack measured (const juce::AudioBuffer<float>& track)
{
    LongTermSpectrumMeter meter (rate);
    meter.add (track.getReadPointer (0), track.getReadPointer (1), track.getNumSamples());
    // The analysis is dereferenced at once, so the track has to be one that analyseTrack gives a
    // result for. The measured range is the whole track.
    return { *analyseTrack (track, rate, { 0, track.getNumSamples() }), meter.result(), {}, nullptr, rate };
}

std::shared_ptr<ProcessorTypeI> holding (const juce::AudioBuffer<float>& track, float drive)
{
    // Replaces all global parameters, so nothing left by another test enters the master. The -1.0
    // is the limit that the true peak of the masters is later held to.
    writeMasteringParameters ({ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, drive, 0.5f, 0.0f, 0.5f, 0.5f, -1.0f, 1.0f });
    auto processor = std::make_shared<ProcessorTypeI>();
    processor->setSourceBuffer (std::make_shared<juce::AudioBuffer<float>> (track));
    processor->sourceSampleRate = rate;
    // The masters are measured at the source's rate afterwards, so no other rate is asked for
    // here.
    processor->targetSampleRate = 0.0;
    processor->robustPeak = track.getMagnitude (0, track.getNumSamples());
    // Brings the track's peak to 0.92 whatever its level: a peak of 0.5 gives a gain of 1.84. A
    // silent track would divide by zero, so the input needs some signal.
    processor->normalisationGain = 0.92f / processor->robustPeak;
    processor->status = Loaded;
    return processor;
}

// Runs one complete job. Without a reference it gives the plain master, and without a target the
// drive alone sets the loudness. It expects an empty shortfall, so tests whose target may be out
// of reach set up the processor themselves.
juce::AudioBuffer<float> masterOf (const juce::AudioBuffer<float>& track, std::shared_ptr<const MeasuredTrack> reference,
                                   float drive = 0.5f, std::optional<double> targetLufs = std::nullopt)
{
    auto processor = holding (track, drive);
    processor->reference = std::move (reference);
    processor->targetLoudness = targetLufs;
    processor->process();
    EXPECT_EQ (processor->status.load(), Processed) << processor->jobFailureReason;
    EXPECT_TRUE (processor->loudnessShortfall.isEmpty()) << processor->loudnessShortfall;
    EXPECT_EQ (processor->stageIndex.load(), processor->stageCount.load()) << "the progress ends full, not past it";
    // Returned as a copy, because the processor goes out of scope here.
    return *processor->getProcessedBuffer();
}

class ReferenceMatch : public ::testing::Test
{
protected:
    CapturedDiagnostics diagnostics;
};
}

TEST_F (ReferenceMatch, CorrectionIsAlignedAndShapesMidAndSideApart)
{
    const auto track = mixLikeTrack (2.0);
    const auto bands = (size_t) LongTermSpectrum::bandCount;
    const struct
    {
        const char* what;
        double midDb, sideDb;
    } cases[] = { { "flat", 0.0, 0.0 }, { "mid up, side down", 6.0, -6.0 }, { "side alone", 0.0, 3.0 } };
    for (const auto& c : cases)
    {
        // With the same value in every band the correction amounts to a plain gain, so the
        // expected samples can be worked out without a filter.
        const CorrectionCurve curve { std::vector<double> (bands, c.midDb), std::vector<double> (bands, c.sideDb) };
        auto corrected = track;
        // Only a stretch in the middle, as for a selection.
        const auto start = 1000, end = track.getNumSamples() - 3000;
        ASSERT_TRUE (MidSideCorrection (curve, rate).apply (corrected.getWritePointer (0), corrected.getWritePointer (1), start, end,
                                                            [] (float) { return true; }));
        const auto midGain = std::pow (10.0, c.midDb / 20.0), sideGain = std::pow (10.0, c.sideDb / 20.0);
        auto worst = 0.0;
        for (int i = 0; i < track.getNumSamples(); ++i)
        {
            const auto l = track.getSample (0, i), r = track.getSample (1, i);
            // Of the 88200 frames the stretch covers 1000 to 85199, and frames 21000 to 65199 of
            // it are compared.
            const auto inside = i >= start && i < end;
            // Near the stretch's edges the filter meets the silence it reads outside.
            if (inside && (i < start + 20000 || i >= end - 20000))
                continue;
            // The expected output is rebuilt from scaled mid and side: with +6 and -6 dB the gains
            // are about 2 and 0.5. As the noise changes from frame to frame, a correction late by
            // even one frame would miss the tolerance.
            const auto mid = 0.5 * (l + r) * (inside ? midGain : 1.0), side = 0.5 * (l - r) * (inside ? sideGain : 1.0);
            worst = std::max ({ worst, std::abs (corrected.getSample (0, i) - (mid + side)), std::abs (corrected.getSample (1, i) - (mid - side)) });
        }
        EXPECT_LT (worst, 2.0e-4) << c.what;
    }
}

TEST_F (ReferenceMatch, MasterTakesOnTheReferencesBalanceWidthAndLoudness)
{
    const auto track = mixLikeTrack (20.0);
    // Mastered at the default drive of 0.5, the same drive the second case uses, so its reference
    // differs from the plain master by the tilt and level alone.
    const auto plain = masterOf (track, nullptr);
    const struct
    {
        const char* what;
        juce::AudioBuffer<float> input, reference;
        float drive;
    } cases[] = {
        { "a track changed by a known curve, its unchanged self the reference", tilted (track, -8.0), track, 0.5f },
        { "a reference with a known tilt and level: the plain master changed", track, tilted (plain, -4.0), 0.5f },
        // The drive found limits harder than the drive measured: what that
        // changes is measured and corrected at the end.
        { "a reference far louder than the chosen drive", track, tilted (masterOf (track, nullptr, 1.0f), -2.0), 0.0f },
    };
    for (const auto& c : cases)
    {
        auto reference = std::make_shared<const MeasuredTrack> (measured (c.reference));
        const auto master = measured (masterOf (c.input, reference, c.drive));
        // The same input at the same drive without a reference shows how far off the balance would
        // have been without the match.
        const auto before = tonalBalanceOf (*measured (masterOf (c.input, nullptr, c.drive)).spectrum);
        const auto after = tonalBalanceOf (*master.spectrum), wanted = tonalBalanceOf (*reference->spectrum);

        EXPECT_NEAR (*master.analysis.integratedLufs, *reference->analysis.integratedLufs, 0.5) << c.what;
        EXPECT_LE (master.analysis.truePeakDbtp, -1.0 + 0.05) << c.what;
        EXPECT_NEAR (after.sideToMidDb, wanted.sideToMidDb, 1.0) << c.what;
        // 63 Hz to 8 kHz: the tilt, several dB before, is gone.
        auto worstBefore = 0.0;
        // The outermost bands at either end are left out of the comparison.
        for (size_t band = 1; band + 1 < after.midDb.size(); ++band)
        {
            EXPECT_NEAR (after.midDb[band], wanted.midDb[band], 0.5) << c.what << ", " << TonalBalance::bandCentres[band] << " Hz";
            worstBefore = std::max (worstBefore, std::abs (before.midDb[band] - wanted.midDb[band]));
        }
        // At least one band has to start more than 3 dB away from the reference; otherwise a match
        // that did nothing could pass.
        EXPECT_GT (worstBefore, 3.0) << c.what;
    }
}

// A target the plain search reaches, a match reaches too, as far as the
// reference's balance allows: its correction shapes the input ahead of the
// limiters, which hold the peaks its boosts raise. No band ends past the
// reference's own level.
TEST_F (ReferenceMatch, AMatchReachesATargetThePlainSearchReachesAndNoBandOvershoots)
{
    const auto track = tilted (mixLikeTrack (20.0), -12.0);
    // The tilt twice over: 6 dB more bass than the track, 5 dB less top.
    const auto reference = std::make_shared<const MeasuredTrack> (measured (tilted (tilted (track, 0.0), 0.0)));
    const auto wanted = tonalBalanceOf (*reference->spectrum);
    for (const auto target : { -12.0, -9.0 })
    {
        const auto plain = measured (masterOf (track, nullptr, 0.5f, target));
        // Stops the test if the target is too much even for the plain master, since a miss by the
        // match would then say nothing about the match.
        ASSERT_NEAR (*plain.analysis.integratedLufs, target, 0.05) << "the plain search must reach " << target;

        // Set up by hand because masterOf would count any shortfall as a failure, and here one is
        // acceptable at the higher target.
        auto processor = holding (track, 0.5f);
        processor->reference = reference;
        processor->targetLoudness = target;
        processor->process();
        ASSERT_EQ (processor->status.load(), Processed) << processor->jobFailureReason;
        const auto matched = measured (*processor->getProcessedBuffer());
        // Up to where 6 dB more bass in the same peaks allows; past it, the boost is named.
        const auto& shortfall = processor->loudnessShortfall;
        // At -12 LUFS the target has to be met within 0.05. At -9 a shortfall passes too, but only
        // if it names the tone correction's boost.
        if (shortfall.isEmpty())
            EXPECT_NEAR (*matched.analysis.integratedLufs, target, 0.05);
        else
            EXPECT_TRUE (target > -10.0 && shortfall.contains ("; the tone correction toward the reference boosts ")) << shortfall;
        const auto before = tonalBalanceOf (*plain.spectrum), after = tonalBalanceOf (*matched.spectrum);
        for (size_t band = 1; band + 1 < after.midDb.size(); ++band)
        {
            // Signed distances from the reference before and after. A band that was 5 dB short may
            // end 0.8 dB over, being within 1 dB, but not 1.5 dB over. The second check lets a
            // band drift at most half a dB further away: from -5 to -5.4 passes, to -5.6 does not.
            const auto was = before.midDb[band] - wanted.midDb[band], is = after.midDb[band] - wanted.midDb[band];
            EXPECT_TRUE (std::abs (is) < 1.0 || (is < 0) == (was < 0))
                << target << " LUFS, " << TonalBalance::bandCentres[band] << " Hz: from " << was << " to " << is << " dB";
            EXPECT_LT (std::abs (is), std::abs (was) + 0.5) << target << " LUFS, " << TonalBalance::bandCentres[band] << " Hz";
        }
    }
}

// A reference with far more bass than the track: the correction's boosts
// raise the peaks the limiters hold, and a target out of reach says so.
TEST_F (ReferenceMatch, ATargetOutOfReachNamesTheCorrectionsBoost)
{
    const auto track = mixLikeTrack (20.0);
    auto processor = holding (tilted (track, -12.0), 0.5f);
    // The tilt twice: 6 dB more bass than the track, 5 dB less top.
    processor->reference = std::make_shared<const MeasuredTrack> (measured (tilted (tilted (track, 0.0), 0.0)));
    // Well above the -9 LUFS at which the match may already fall short, so that a shortfall is
    // certain to be reported.
    processor->targetLoudness = -5.0;
    processor->process();
    ASSERT_EQ (processor->status.load(), Processed) << processor->jobFailureReason;
    const auto& shortfall = processor->loudnessShortfall;
    EXPECT_TRUE (shortfall.startsWith ("the full LOUDNESS drive reaches ")) << shortfall;
    EXPECT_TRUE (shortfall.contains ("; the tone correction toward the reference boosts ")) << shortfall;
    // Takes the text after the last "boosts " and reads the number it starts with, so a boost of
    // 3.2 dB would give 3.2. The exact figure is left open; it only has to be more than 1 dB.
    EXPECT_GT (shortfall.fromLastOccurrenceOf ("boosts ", false, false).getDoubleValue(), 1.0) << shortfall;
    EXPECT_TRUE (shortfall.endsWith (" Hz ahead of the limiters, which hold the peaks it raises")) << shortfall;
}

TEST_F (ReferenceMatch, UnusableReferencesAreRefusedWithTheirReason)
{
    AudioFixtures::ScratchFolder folder;
    auto dualMono = AudioFixtures::tone (2, 6 * 44100, rate);
    // Two channels with the same content: it has the channel count of stereo but no side signal,
    // and so has to be refused for the same reason as the one-channel file.
    dualMono.copyFrom (1, 0, dualMono, 0, 0, dualMono.getNumSamples());
    const struct
    {
        const char* name;
        juce::AudioBuffer<float> track;
        const char* reason;
    } cases[] = {
        { "mono.wav", AudioFixtures::tone (1, 6 * 44100, rate), "it is mono, so it has no width to match" },
        { "dual-mono.wav", dualMono, "it is mono, so it has no width to match" },
        { "brief.wav", AudioFixtures::tone (2, 44100, rate), "it is shorter than 3 seconds, too short to have a tonal balance" },
        { "silent.wav", AudioFixtures::tone (2, 6 * 44100, rate, 0.0f), "it is silent" },
    };
    const std::atomic<bool> never { false };
    for (const auto& c : cases)
    {
        const auto file = folder.file (c.name);
        ASSERT_TRUE (AudioFixtures::write (file, c.track, rate));
        const auto load = loadReference (file, never, [] (float) {});
        EXPECT_EQ (load.reference, nullptr) << c.name;
        // The wording is compared in full, so a changed message has to be changed here too.
        EXPECT_EQ (load.problem, c.reason) << c.name;
    }
    const auto usable = folder.file ("usable.wav");
    // Four seconds made at 44100 Hz but written as 48000 Hz last 3.675 seconds, still above the
    // three-second minimum. It also shows that a reference at another rate is accepted.
    ASSERT_TRUE (AudioFixtures::write (usable, mixLikeTrack (4.0), 48000.0));
    EXPECT_NE (loadReference (usable, never, [] (float) {}).reference, nullptr);
}
