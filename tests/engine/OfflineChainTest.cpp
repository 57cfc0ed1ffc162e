/*
 * Checks the offline mastering job from its plan to its finished buffer: filter length and frame
 * ranges first, then alignment with the source, loudness search, peak ceiling, selection,
 * resampling and unusual inputs. The chain tests follow one path: fill a buffer, hand it to a Job,
 * set parameters and processor fields, call run, then inspect the returned buffer and the fields
 * the job wrote back. Settings must be in place before run, since the job works from them. One
 * test rebuilds the result by hand with a MasteringNetwork, so that the job is compared with
 * something other than itself.
 */
#include "engine/analysis/TrackAnalysis.h"
#include "engine/chain/MasteringNetwork.h"
#include "engine/chain/Resampling.h"
#include "engine/processor/OfflineJobPlan.h"
#include "engine/processor/ProcessorTypeI.h"
#include "support/OfflineJob.h"

#include <gtest/gtest.h>

namespace
{
TEST (OfflineJobPlan, QualityPicksTheFirLength)
{
    // The cases fit 64 doubled round (4 * quality) times: 0.124 rounds to 0 and stays at 64, 0.125
    // rounds up to 1 and gives 128, 0.8 rounds to 3 and gives 512. The pairs on either side of a
    // step pin where it lies.
    const std::pair<float, int> cases[] = { { 0.0f, 64 }, { 0.124f, 64 }, { 0.125f, 128 }, { 0.5f, 256 },
                                            { 0.75f, 512 }, { 0.8f, 512 }, { 0.875f, 1024 }, { 1.0f, 1024 } };
    for (const auto& [quality, taps] : cases)
        EXPECT_EQ (firLengthForQuality (quality), taps) << quality;
}

TEST (OfflineJobPlan, RangesFollowTheRateAndTheSelection)
{
    const ParameterSet parameters {};
    // One second of source must be one second of output, hence 44100 frames in and 48000 out. A
    // target rate of 0, as in the next plan, keeps the source's own rate.
    const auto upsampled = planOfflineJob (parameters, 44100, 44100.0, 48000.0, false, 0.0, 1.0);
    EXPECT_EQ (upsampled.outLength, 48000);
    EXPECT_EQ (upsampled.procRate, 48000.0);

    const auto own = planOfflineJob (parameters, 1000, 96000.0, 0.0, false, 0.0, 1.0);
    EXPECT_EQ (own.procRate, 96000.0);
    EXPECT_EQ (own.outLength, 1000);

    // The selection is given as fractions of the track: 0.25 and 0.75 of 100000 frames are 25000
    // and 75000. With no change of rate the source and output positions coincide.
    const auto selected = planOfflineJob (parameters, 100000, 44100.0, 0.0, true, 0.25, 0.75);
    EXPECT_EQ (selected.srcStart, 25000);
    EXPECT_EQ (selected.start, 25000);
    EXPECT_EQ (selected.end, 75000);

    // outLength rounds up: 1001 samples from 44.1 to 48 kHz are 1089.5 out.
    EXPECT_EQ (planOfflineJob (parameters, 1001, 44100.0, 48000.0, false, 0.0, 1.0).outLength, 1090);
}

// The frame of the largest sample between two frames, on channel 0.
int loudestFrame (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    const auto* samples = buffer.getReadPointer (0);
    // The search covers from up to but not including to, and the result counts from the start of
    // the buffer, not from from. Among equal samples the first one wins.
    return (int) (std::max_element (samples + from, samples + to, [] (float a, float b) { return std::abs (a) < std::abs (b); }) - samples);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
}

// Clicks a tenth of a second apart over quiet noise land on the very frames
// they had in the source, whatever the filters' length, the rate and the
// selection; the network's delay is taken out.
TEST (OfflineChain, TheMasterIsAlignedWithItsSource)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto quality : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
            for (const auto selection : { false, true })
            {
                const auto length = (int) rate;
                // Ten clicks fit exactly, because the three rates divide by ten. At 44.1 kHz the
                // spacing is 4410 frames and the first click sits at frame 2205.
                const auto spacing = length / 10;
                juce::AudioBuffer<float> clicks (2, length);
                juce::Random random (3);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < length; ++i)
                        clicks.setSample (c, i, 0.001f * (random.nextFloat() - 0.5f) + (i % spacing == spacing / 2 ? 0.45f : 0.0f));

                Job job (std::move (clicks), rate);
                job.set (MasteringParameter::quality, quality);
                job.processor->processSelection = selection;
                job.processor->selectionStart = 0.2;
                job.processor->selectionEnd = 0.8;
                const auto& output = job.run();

                // The selection from 0.2 to 0.8 holds clicks 2 to 7. At 44.1 kHz it covers frames
                // 8820 to 35280: click 2 is at 11025 and click 7 at 33075, while clicks 1 and 8,
                // at 6615 and 37485, fall outside.
                const auto first = selection ? 2 : 0, last = selection ? 7 : 9;
                for (int click = first; click <= last; ++click)
                {
                    const auto frame = click * spacing + spacing / 2;
                    // The window is one spacing wide and centred on the click, so it holds no
                    // other. The match is exact: a delay off by one frame fails.
                    ASSERT_EQ (loudestFrame (output, frame - spacing / 2, frame + spacing / 2), frame)
                        << rate << " Hz, quality " << quality << (selection ? ", selection" : "") << ", click " << click;
                }
            }
}

// The network delays its input, so a hit this close to the end comes out after the last source
// frame has gone in. The job has to feed silence past the end to bring it out, or the master would
// lose its tail.
TEST (OfflineChain, AHitInTheLastFramesReachesTheMaster)
{
    juce::AudioBuffer<float> track (2, 20000);
    juce::Random random (5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < track.getNumSamples(); ++i)
            track.setSample (c, i, 0.05f * (random.nextFloat() - 0.5f) + (i >= 19940 && i < 19960 ? 0.45f : 0.0f));

    Job job (std::move (track));
    const auto& output = job.run();
    // Dividing by 20 accepts whichever of the hit's frames 19940 to 19959 is loudest, since they
    // all give 997.
    EXPECT_EQ (loudestFrame (output, 0, output.getNumSamples()) / 20, 19940 / 20) << "the hit 60 frames before the end";
    EXPECT_GT (output.getMagnitude (0, 19900, 100), 0.5f);
}

// Independently of the job's blocks, stages and threads: the network run over
// the normalised range and its latency's worth of silence, its delay taken
// off and its peak put at the ceiling.
TEST (OfflineChain, IsTheNetworkMovedBackByItsLatencyAndScaledToTheCeiling)
{
    const auto track = music (2, 50000);
    Job job (track);
    const auto& output = job.run();

    const auto parameters = readMasteringParameters();
    MasteringNetwork network;
    network.setUp (parameters, NetworkSettings::offline (44100.0, firLengthForQuality (parameters[MasteringParameter::quality])));
    const auto latency = network.latencyFrames();
    // The extra latency frames start as zeros and push the end of the track out of the network.
    std::vector<float> left ((size_t) (50000 + latency)), right (left.size());
    for (int i = 0; i < 50000; ++i)
    {
        // This repeats the job's normalisation: clip at a robust peak of 0.5, then scale that peak
        // to 0.92. A sample of 0.25 becomes 0.46, and one of 0.6 is clipped to 0.5 and becomes
        // 0.92.
        left[(size_t) i] = std::clamp (track.getSample (0, i), -0.5f, 0.5f) * (0.92f / 0.5f);
        right[(size_t) i] = std::clamp (track.getSample (1, i), -0.5f, 0.5f) * (0.92f / 0.5f);
    }
    network.processBlock (left.data(), right.data(), (int) left.size());

    // One peak is taken over both channels, so a single gain keeps their balance. The frames
    // before the latency are skipped because they are not part of the master.
    float peak = 0.0f;
    for (size_t i = (size_t) latency; i < left.size(); ++i)
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
    // The ceiling of -1.5 dB is a gain of about 0.8414; with a peak of 1.2 the factor would be
    // about 0.701.
    const auto gain = std::pow (10.0f, -1.5f / 20.0f) / peak;
    float worst = 0.0f;
    for (int i = 0; i < 50000; ++i)
        worst = std::max ({ worst, std::abs (output.getSample (0, i) - left[(size_t) (i + latency)] * gain),
                            std::abs (output.getSample (1, i) - right[(size_t) (i + latency)] * gain) });
    // The largest single deviation counts, not an average, so one wrong frame at a block boundary
    // is enough to fail.
    EXPECT_LT (worst, 1.0e-4f);
}

// The app's job and the tool share this search: a louder master is turned
// down in one pass, a quieter one mastered again with more drive, and a
// target beyond the full drive is said to be out of reach.
TEST (OfflineChain, ATargetLoudnessIsReachedOrItsShortfallSaid)
{
    // Masters the same music at a fixed drive without a target, which gives the loudness at both
    // ends of the search. The optional is dereferenced unchecked, so the music must not be silent.
    const auto loudnessAt = [] (float drive)
    {
        Job job (music (2, 88200));
        job.set (MasteringParameter::loudness, drive);
        return *integratedLoudnessOf (job.run(), 44100.0);
    };
    const auto chosen = loudnessAt (0.0f), full = loudnessAt (1.0f);
    ASSERT_GT (full - chosen, 2.0) << "the drive must have room to search";

    // A target under the chosen drive's loudness takes the first pass alone. The midpoint needs
    // the chosen drive, the full drive and at least one in between, hence 3 or more. The target
    // beyond reach ends after the second pass, the full drive.
    const struct
    {
        double target;
        int leastPasses, mostPasses;
        const char* shortfall;
    } cases[] = {
        { chosen - 6.0, 1, 1, "" },
        { 0.5 * (chosen + full), 3, 8, "" },
        { full + 2.0, 2, 2, "the full LOUDNESS drive reaches *, short of *; mastered at the full drive" },
    };
    for (const auto& c : cases)
    {
        Job job (music (2, 88200));
        job.set (MasteringParameter::loudness, 0.0f);
        job.processor->targetLoudness = c.target;
        const auto& output = job.run();
        const auto reached = integratedLoudnessOf (output, 44100.0);
        ASSERT_TRUE (reached.has_value());
        // Where a shortfall is expected the master misses the target by design, so the loudness is
        // compared in the other cases only. The empty pattern matches nothing but an empty
        // message, so those cases also prove that no shortfall was reported.
        if (*c.shortfall == '\0')
        {
            EXPECT_NEAR (*reached, c.target, 0.05) << c.target;
        }
        EXPECT_TRUE (job.processor->loudnessShortfall.matchesWildcard (c.shortfall, false)) << job.processor->loudnessShortfall;
        EXPECT_GE (job.processor->loudnessPass.load(), c.leastPasses) << c.target;
        EXPECT_LE (job.processor->loudnessPass.load(), c.mostPasses) << c.target;
    }

    // Silence has no loudness to measure, so the search has nothing to steer by. The job must
    // still end and say why, with the target in the message at two decimals.
    juce::AudioBuffer<float> silence (2, 44100);
    silence.clear();
    Job silent (std::move (silence));
    silent.processor->targetLoudness = -14.0;
    silent.run();
    EXPECT_EQ (silent.processor->loudnessShortfall, "it is silent: no loudness to bring to -14.00 LUFS");
}

// On sparse hits every step of drive adds loudness, so the halvings below
// the full drive fall short one after another: the search goes on from the
// loudest pass it let go, and lands on the target.
TEST (OfflineChain, ASearchNarrowsDownOnSparseHits)
{
    const auto hits = []
    {
        juce::AudioBuffer<float> track (2, 88200);
        juce::Random random (9);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < track.getNumSamples(); ++i)
            {
                // A hit starts every 11025 frames, a quarter of a second, which makes eight in the
                // track. The decay leaves about 5 % after 50 ms, so little but faint noise lies
                // between the hits.
                const auto sinceHit = (float) (i % 11025) / 44100.0f;
                track.setSample (c, i, 0.9f * std::exp (-sinceHit * 60.0f) * std::sin (0.05f * (float) i) + 0.02f * (random.nextFloat() - 0.5f));
            }
        return track;
    };
    const auto loudnessAt = [&hits] (float drive)
    {
        Job job (hits());
        job.set (MasteringParameter::loudness, drive);
        return *integratedLoudnessOf (job.run(), 44100.0);
    };
    const auto full = loudnessAt (1.0f);
    // The target is 0.7 below the loudness at full drive, so this guard makes sure the case really
    // starts with a halving that falls short.
    ASSERT_GT (full - loudnessAt (0.5f), 0.7) << "half the drive must fall short of the target";

    Job job (hits());
    job.set (MasteringParameter::loudness, 0.0f);
    job.processor->targetLoudness = full - 0.7;
    const auto reached = integratedLoudnessOf (job.run(), 44100.0);
    ASSERT_TRUE (reached.has_value());
    EXPECT_NEAR (*reached, full - 0.7, 0.05);
    EXPECT_TRUE (job.processor->loudnessShortfall.isEmpty()) << job.processor->loudnessShortfall;
    EXPECT_GE (job.processor->loudnessPass.load(), 4) << "the chosen drive, the full one, and two halvings at least";
}

TEST (OfflineChain, PutsTheSamplePeakAtTheCeiling)
{
    Job job (music (2, 20000));
    const auto& output = job.run();
    // 0.8414 is the gain of the -1.5 dB ceiling. With no selection the processed range is reported
    // as the whole track, 0 to 1.
    EXPECT_NEAR (output.getMagnitude (0, output.getNumSamples()), 0.8414f, 1.0e-4f);
    EXPECT_EQ (job.processor->processedStart, 0.0);
    EXPECT_EQ (job.processor->processedEnd, 1.0);
}

TEST (OfflineChain, TruePeakLeavesTheSamplePeakBelowTheCeiling)
{
    // A tone at a quarter of the rate, sampled 45 degrees off its crests:
    // every sample sits well below the peaks between them.
    juce::AudioBuffer<float> tone (2, 20000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (c, i, 0.4f * std::sin (juce::MathConstants<float>::halfPi * (float) i + 0.785398f));

    Job job (std::move (tone));
    job.set (MasteringParameter::truePeak, 1.0f);
    const auto& output = job.run();
    // The samples reach sin 45 degrees, about 0.71, of the crests. With the crests at 0.8414 they
    // would sit near 0.6, well under this bound of about 0.8, whereas scaling by the sample peak
    // would put them at 0.8414.
    EXPECT_LT (output.getMagnitude (0, output.getNumSamples()), 0.8414f * 0.95f);
}

// The master's band-limited reconstruction, which a converter or an encoder
// makes of it, meets the ceiling: measured here at eight times the rate with
// the finest resampling, the tones' crests between samples and the ringing
// of their abrupt ends included.
TEST (OfflineChain, TruePeakPutsTheReconstructedPeakAtTheCeiling)
{
    for (const auto rate : { 44100.0, 96000.0, 192000.0 })
        for (const auto frequency : { 1000.0, 5000.0, 8000.0, 15000.0 })
        {
            juce::AudioBuffer<float> tone (2, (int) (rate / 2));
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < tone.getNumSamples(); ++i)
                    tone.setSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate + c));

            Job job (std::move (tone), rate);
            job.set (MasteringParameter::truePeak, 1.0f);
            const auto& output = job.run();
            float reconstructed = 0.0f;
            for (int c = 0; c < 2; ++c)
            {
                // The 4096 frames beyond eight times the length leave room for the ringing after
                // the tone's end, which may hold the highest peak. The callback returns true so
                // that the resampling runs through.
                std::vector<float> fine ((size_t) output.getNumSamples() * 8 + 4096);
                const float* in[] = { output.getReadPointer (c) };
                float* out[] = { fine.data() };
                ASSERT_TRUE (resampleChannels (in, output.getNumSamples(), rate, out, (int) fine.size(), rate * 8.0, 1, [] (float) { return true; }));
                // The maximum and the negated minimum together give the largest magnitude, so a
                // negative crest counts as much as a positive one. Both channels go into one
                // figure, since they share the ceiling.
                reconstructed = std::max (reconstructed, juce::FloatVectorOperations::findMaximum (fine.data(), (int) fine.size()));
                reconstructed = std::max (reconstructed, -juce::FloatVectorOperations::findMinimum (fine.data(), (int) fine.size()));
            }
            EXPECT_NEAR (juce::Decibels::gainToDecibels (reconstructed), -1.5f, 0.02f) << frequency << " Hz at " << rate;
        }
}

TEST (OfflineChain, SelectionLeavesTheRestSilent)
{
    Job job (music (2, 100000));
    job.processor->processSelection = true;
    job.processor->selectionStart = 0.25;
    job.processor->selectionEnd = 0.75;
    const auto& output = job.run();

    ASSERT_EQ (output.getNumSamples(), 100000);
    for (int c = 0; c < 2; ++c)
    {
        // The output keeps the full length of the track, and outside the selection the samples
        // must be exactly zero, not merely quiet.
        EXPECT_EQ (output.getMagnitude (c, 0, 25000), 0.0f);
        EXPECT_EQ (output.getMagnitude (c, 75000, 25000), 0.0f);
        EXPECT_GT (output.getMagnitude (c, 25000, 50000), 0.5f);
    }
    EXPECT_EQ (job.processor->processedStart, 0.25);
    EXPECT_EQ (job.processor->processedEnd, 0.75);
}

TEST (OfflineChain, ResamplesToTheChosenRate)
{
    Job job (music (2, 44100));
    job.processor->targetSampleRate = 48000.0;
    const auto& output = job.run();
    EXPECT_EQ (output.getNumSamples(), 48000);
    EXPECT_EQ (job.processor->targetSampleRate, 48000.0);
    EXPECT_TRUE (allFinite (output));
}

TEST (OfflineChain, OwnRateIsWrittenBack)
{
    Job job (music (2, 9600), 96000.0);
    const auto& output = job.run();
    // The test sets no target rate; after the job the field holds the rate that was used, here the
    // source's own.
    EXPECT_EQ (job.processor->targetSampleRate, 96000.0);
    EXPECT_EQ (output.getNumSamples(), 9600);
}

TEST (OfflineChain, MonoTrackFeedsBothChannels)
{
    Job job (music (1, 20000));
    const auto& output = job.run();
    ASSERT_EQ (output.getNumChannels(), 2);
    // This rules out two silent channels, which would pass the comparison below.
    EXPECT_GT (output.getMagnitude (1, 0, output.getNumSamples()), 0.5f);
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i)) << i;
}

TEST (OfflineChain, ExtraChannelsAreIgnored)
{
    // The comparison relies on music giving channels 0 and 1 the same samples whether it makes two
    // channels or four.
    auto surround = music (4, 5000);
    auto stereo = music (2, 5000);
    Job withExtras (std::move (surround));
    Job plain (std::move (stereo));
    const auto& a = withExtras.run();
    const auto& b = plain.run();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i));
}

TEST (OfflineChain, SilentOrEmptyRangesStaySilentAndFinite)
{
    juce::AudioBuffer<float> silence (2, 10000);
    silence.clear();
    Job silent (std::move (silence));
    const auto& quiet = silent.run();
    EXPECT_TRUE (allFinite (quiet));
    // Scaling to the ceiling divides by the peak, which is zero here; an unguarded division would
    // turn the zeros into NaN. Silence has to come back as exact zeros.
    EXPECT_EQ (quiet.getMagnitude (0, quiet.getNumSamples()), 0.0f);

    // Both ways of finding the peak must cope with a buffer of no frames and with one of 3 frames,
    // far shorter than the shortest filter of 64 taps.
    for (const auto truePeak : { 0.0f, 1.0f })
    {
        Job empty (juce::AudioBuffer<float> (2, 0));
        empty.set (MasteringParameter::truePeak, truePeak);
        EXPECT_EQ (empty.run().getNumSamples(), 0);

        Job tiny (music (2, 3));
        tiny.set (MasteringParameter::truePeak, truePeak);
        EXPECT_TRUE (allFinite (tiny.run()));
    }
}
