#include "engine/chain/OfflineMasteringChain.h"
#include "support/CapturedDiagnostics.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr double rate = 44100.0;

// A wide chord with a kick struck every half second out of silence: each
// attack finds the compressors at rest.
juce::AudioBuffer<float> struckChords (double seconds)
{
    const auto samples = (int) (rate * seconds);
    juce::AudioBuffer<float> buffer (2, samples);
    const auto twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < samples; ++i)
    {
        const auto t = i / rate;
        const auto beat = std::fmod (t, 0.5);
        const auto sounding = beat < 0.2 ? 1.0 : 0.0;
        const auto chord = 0.15 * std::sin (twoPi * 220.0 * t) + 0.1 * std::sin (twoPi * 1760.0 * t) + 0.05 * std::sin (twoPi * 7040.0 * t);
        const auto kick = 0.9 * std::exp (-beat * 30.0) * std::sin (twoPi * (60.0 + 3000.0 * std::exp (-beat * 200.0)) * beat);
        const auto side = 0.05 * std::sin (twoPi * 900.0 * t);
        buffer.setSample (0, i, (float) (sounding * (chord + kick + side)));
        buffer.setSample (1, i, (float) (sounding * (chord + kick - side)));
    }
    return buffer;
}

struct Job
{
    ProcessorTypeI processor;
    // Loud and compressed, so that every compressor and limiter works.
    ParameterSet parameters { 0.5f, 0.8f, 0.6f, 0.4f, 0.7f, 0.5f, 0.8f, 0.25f, 0.85f, 0.4f, -0.3f, 0.0f };
    std::shared_ptr<const MidSideCorrection> correction;

    explicit Job (juce::AudioBuffer<float> track)
    {
        processor.setSourceBuffer (std::make_shared<juce::AudioBuffer<float>> (std::move (track)));
        processor.sourceSampleRate = rate;
        processor.targetSampleRate = 0.0;
        // Far past full scale: the band compressors let the kicks' attacks
        // through high enough for the keyed compressors to act on them.
        processor.robustPeak = 1.0f;
        processor.normalisationGain = 8.0f;
    }

    OfflineMasteringChain passAt (float drive, std::shared_ptr<DriveInput> kept)
    {
        auto withDrive = parameters;
        withDrive[MasteringParameter::loudness] = drive;
        return OfflineMasteringChain (processor, withDrive, correction, std::move (kept));
    }

    juce::AudioBuffer<float> masterAt (float drive, std::shared_ptr<DriveInput> kept)
    {
        auto chain = passAt (drive, std::move (kept));
        EXPECT_TRUE (chain.run());
        chain.publish();
        return *processor.getProcessedBuffer();
    }

    // A pass a search lets go: its buffer, samples and all, goes to the next.
    void letGoOfAPassAt (float drive, std::shared_ptr<DriveInput> kept) { EXPECT_TRUE (passAt (drive, std::move (kept)).run()); }
};

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

size_t notedGains (const DriveInput& kept)
{
    size_t count = 0;
    for (int c = 0; c < 2; ++c)
        count += kept.channel (c).keyed.size() + kept.channel (c).midKeyed.size();
    return count;
}
}

// A loudness search's later passes start from what its first kept, in the
// buffer of a pass let go: each must give what a pass run whole at its drive
// gives, bit for bit, whatever else the job does.
TEST (DriveInput, APassFromItIsThePassRunWhole)
{
    CapturedDiagnostics diagnostics;
    const auto bands = (size_t) LongTermSpectrum::bandCount;
    const struct
    {
        const char* what;
        std::function<void (Job&)> setUp;
    } cases[] = {
        { "the whole track", [] (Job&) {} },
        { "a selection",
          [] (Job& job)
          {
              job.processor.processSelection = true;
              job.processor.selectionStart = 0.3;
              job.processor.selectionEnd = 0.7;
          } },
        { "resampled", [] (Job& job) { job.processor.targetSampleRate = 48000.0; } },
        { "true peak", [] (Job& job) { job.parameters[MasteringParameter::truePeak] = 1.0f; } },
        { "corrected",
          [bands] (Job& job)
          {
              const CorrectionCurve curve { std::vector<double> (bands, 3.0), std::vector<double> (bands, -2.0) };
              job.correction = std::make_shared<const MidSideCorrection> (curve, rate);
          } },
    };
    for (const auto& c : cases)
    {
        Job job (struckChords (6.0));
        c.setUp (job);
        const auto kept = std::make_shared<DriveInput>();
        job.masterAt (0.2f, kept);
        ASSERT_TRUE (kept->isFilled()) << c.what;
        EXPECT_GT (notedGains (*kept), 0u) << c.what << ": the keyed compressors must act in the fixture";

        for (const auto drive : { 0.9f, 0.2f, 0.55f })
        {
            job.letGoOfAPassAt (1.0f, kept);
            EXPECT_TRUE (sameBits (job.masterAt (drive, kept), job.masterAt (drive, nullptr))) << c.what << ", drive " << drive;
        }
    }
}

// Where the keyed compressors act too often, the gains noted are not a
// record of the pass: nothing is kept, and the next passes run whole.
TEST (DriveInput, GivesUpWhenItsGainsOutgrowTheirShare)
{
    DriveInput kept;
    kept.makeRoom (64);
    ASSERT_TRUE (kept.startFilling());
    auto& left = kept.channel (0);
    for (int frame = 0; frame < 8; ++frame)
        left.note (left.keyed, frame, 0.5f);
    kept.finishFilling();
    EXPECT_FALSE (kept.isFilled());
    EXPECT_EQ (notedGains (kept), 0u) << "its memory let go";
    kept.makeRoom (64);
    EXPECT_FALSE (kept.startFilling()) << "not filled again by a later pass";

    DriveInput within;
    within.makeRoom (64);
    ASSERT_TRUE (within.startFilling());
    within.channel (1).note (within.channel (1).midKeyed, 3, 0.5f);
    within.finishFilling();
    EXPECT_TRUE (within.isFilled());
}

// A new shaping of the input makes what was kept stale: started over, the
// next pass keeps its own in the room already made, and the passes from it
// are those run whole with the new shaping, bit for bit.
TEST (DriveInput, StartedOverItKeepsTheNewlyShapedInput)
{
    Job job (struckChords (6.0));
    const auto kept = std::make_shared<DriveInput>();
    job.masterAt (0.2f, kept);
    ASSERT_TRUE (kept->isFilled());

    const auto bands = (size_t) LongTermSpectrum::bandCount;
    job.correction = std::make_shared<const MidSideCorrection> (
        CorrectionCurve { std::vector<double> (bands, 3.0), std::vector<double> (bands, -2.0) }, rate);
    kept->startOver();
    EXPECT_FALSE (kept->isFilled());
    job.masterAt (0.2f, kept);
    ASSERT_TRUE (kept->isFilled());
    for (const auto drive : { 0.9f, 0.55f })
        EXPECT_TRUE (sameBits (job.masterAt (drive, kept), job.masterAt (drive, nullptr))) << "drive " << drive;
}

// The mixes are kept in a scratch file: where it cannot take them (a full
// disk), nothing is kept and the next pass runs whole, giving the same.
TEST (DriveInput, AScratchFileThatFillsUpKeepsNothing)
{
    Job job (struckChords (2.0));
    const auto kept = std::make_shared<DriveInput>();
    {
        const FileSizeLimit diskAlmostFull (4096);
        job.masterAt (0.2f, kept);
    }
    EXPECT_FALSE (kept->isFilled());
    EXPECT_TRUE (sameBits (job.masterAt (0.7f, kept), job.masterAt (0.7f, nullptr)));
}
