#include "engine/processor/ProcessorTypeI.h"
#include "support/CapturedDiagnostics.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// A processor holding a stereo ramp, ready for a job at its own rate, with
// the shortest filters and the sample peak.
std::shared_ptr<ProcessorTypeI> loadedProcessor (int samples)
{
    writeMasteringParameters ({ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, -1.0f, 0.0f });
    auto processor = std::make_shared<ProcessorTypeI>();
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, samples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer->setSample (channel, i, 0.5f * std::sin (0.01f * (float) i * (float) (channel + 1)));
    processor->setSourceBuffer (buffer);
    processor->sourceSampleRate = 44100.0;
    processor->targetSampleRate = 0.0;
    processor->robustPeak = 0.5f;
    processor->normalisationGain = 0.92f / 0.5f;
    processor->status = Loaded;
    return processor;
}

void waitForStatus (const IProcessor& processor, int wanted)
{
    while (processor.status.load() != wanted)
        std::this_thread::yield();
}

class ProcessingJob : public ::testing::Test
{
protected:
    CapturedDiagnostics diagnostics;
};
}

TEST_F (ProcessingJob, CompletesWithTheFullProgressProtocol)
{
    auto processor = loadedProcessor (1000);
    processor->process();

    EXPECT_EQ (processor->status.load(), Processed);
    EXPECT_EQ (processor->stageCount.load(), 5);
    EXPECT_EQ (processor->stageIndex.load(), 5);
    EXPECT_EQ (processor->stageName.get(), "Finalising channel 1");
    EXPECT_FLOAT_EQ (processor->stageFraction.load(), 1.0f);
    // Two bumps around resampling, then one per block of up to 4096 frames
    // in four stages (two channels each in normalisation and finalising).
    EXPECT_EQ (processor->progressCounter.load(), 2 + 2 + 1 + 1 + 2);
    EXPECT_EQ (processor->targetSampleRate, 44100.0);
    EXPECT_EQ (diagnostics.lines, (std::vector<std::string> { "Finalising compress channel 0", "Finalising compress channel 1" }));

    EXPECT_TRUE (processor->statusChangedSinceLastTick());
    EXPECT_FALSE (processor->statusChangedSinceLastTick());
    EXPECT_TRUE (processor->progressChangedSinceLastTick());
    EXPECT_FALSE (processor->progressChangedSinceLastTick());
}

TEST_F (ProcessingJob, CancelDuringResamplingKeepsThePreviousResult)
{
    auto processor = loadedProcessor (1000);
    processor->process();
    const auto previous = processor->getProcessedBuffer();

    processor->targetSampleRate = 48000.0;
    processor->processSelection = true;
    processor->selectionStart = 0.25;
    processor->selectionEnd = 0.5;

    // The job waits for the realtime gate after its claim has cleared old cancel
    // requests, so holding the gate places the cancel inside the job.
    processor->busy.enter();
    std::thread job ([processor] { processor->process(); });
    waitForStatus (*processor, Processing);
    processor->cancel();
    processor->busy.leave();
    job.join();

    EXPECT_EQ (processor->status.load(), Stopped);
    EXPECT_EQ (processor->stageIndex.load(), 0);
    EXPECT_LT (processor->stageProgress.load(), 1.0f) << "stopped at a check inside resampling";

    EXPECT_EQ (processor->getProcessedBuffer(), previous);
    EXPECT_EQ (processor->targetSampleRate, 44100.0);
    EXPECT_EQ (processor->processedStart.load(), 0.0);
    EXPECT_EQ (processor->processedEnd.load(), 1.0);
    EXPECT_TRUE (processor->statusChangedSinceLastTick());
}

TEST_F (ProcessingJob, CancelBeforeAJobDoesNotReachIt)
{
    auto processor = loadedProcessor (100);
    processor->cancel();
    processor->process();
    EXPECT_EQ (processor->status.load(), Processed);
}

namespace
{
struct CancelCase
{
    friend void PrintTo (const CancelCase& testCase, std::ostream* os) { *os << testCase.stageIndex; }

    int stageIndex;
    int expectedStatus;
};

class CancelInStage : public ProcessingJob, public ::testing::WithParamInterface<CancelCase> {};
}

// Cancelling from another thread once the job is inside a stage: the
// checked stages stop at their next check, the last two run to the end.
TEST_P (CancelInStage, StopsOnlyWhereTheJobChecks)
{
    const auto& stage = GetParam();

    // The watcher races the job: a try in which it saw the stage too late,
    // or the job moved on between the look and the cancel, is run again.
    // Normalisation lasts only milliseconds, so the watcher spins rather
    // than yields, and a loaded machine may need several tries. The true
    // peak keeps peak detection long enough to be seen.
    std::shared_ptr<ProcessorTypeI> processor;
    int cancelledIn = -1;
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        processor = loadedProcessor (6'000'000);
        masteringParameters[MasteringParameter::truePeak] = 1.0f;
        std::thread job ([processor] { processor->process(); });
        while (processor->stageIndex.load() < stage.stageIndex && processor->status.load() != Processed)
            continue;
        cancelledIn = processor->stageIndex.load();
        processor->cancel();
        job.join();

        const auto stoppedWhereSeen = processor->status.load() != Stopped || processor->stageIndex.load() == cancelledIn;
        if (cancelledIn == stage.stageIndex && stoppedWhereSeen)
            break;
    }

    ASSERT_EQ (cancelledIn, stage.stageIndex) << "the job ended before the cancel";
    EXPECT_EQ (processor->status.load(), stage.expectedStatus);
    EXPECT_EQ (processor->stageIndex.load(), stage.expectedStatus == Stopped ? cancelledIn : 5);

    // Normalisation checks only between channels, so it stops with a channel complete.
    if (stage.stageIndex == 2)
    {
        EXPECT_FLOAT_EQ (processor->stageProgress.load(), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Stages, CancelInStage,
                          ::testing::Values (CancelCase { 2, Stopped }, CancelCase { 3, Stopped },
                                             CancelCase { 4, Processed }, CancelCase { 5, Processed }),
                          [] (const auto& testCase) { return "stage" + std::to_string (testCase.param.stageIndex); });

TEST_F (ProcessingJob, RefusedWhileAnotherRunsOrLoads)
{
    for (const auto busyStatus : { Processing, Loading })
    {
        auto processor = loadedProcessor (100);
        const auto before = processor->getProcessedBuffer();
        processor->status = busyStatus;
        processor->process();
        EXPECT_EQ (processor->status.load(), busyStatus);
        EXPECT_EQ (processor->getProcessedBuffer(), before);
    }
}
