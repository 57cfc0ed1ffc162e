#include "ProcessorTypeI.h"

#include "LoudnessSearch.h"
#include "ReferenceMatching.h"
#include "engine/analysis/TrackMeasurement.h"
#include "engine/chain/OfflineMasteringChain.h"

#include <system_error>

void ProcessorTypeI::process()
{
    if (claimJob())
        runClaimedJob();
}

void ProcessorTypeI::runClaimedJob()
{
    // A realtime block that began before Processing was announced ends first.
    busy.waitUntilFree();

    jobFailureReason.clear();
    loudnessShortfall.clear();
    auto finished = false;
    try
    {
        const auto parameters = jobParameters.value_or (readMasteringParameters());
        // A search's passes differ in the drive alone: the first keeps what
        // comes before it for the others. A new shaping of the input starts over.
        const auto options = masteringOptions;
        const auto driveInput = (reference != nullptr || targetLoudness) && options.oversampling <= 1 ? std::make_shared<DriveInput>()
                                                                                                      : nullptr;
        // Past the knob's drive the limiter keeps the peaks, so a target may go there.
        const auto driveRange = options.truePeakMode == MasteringOptions::TruePeakMode::limit
                                    ? DriveRange::widenedBy (MasteringOptions::extraDriveDb)
                                    : DriveRange {};
        std::shared_ptr<const MidSideCorrection> keptShaping;
        // Each pass shows its own stages; a loudness search shows its passes.
        auto pass = 0;
        const auto masterWith = [&] (float drive, std::shared_ptr<const MidSideCorrection> shaping) -> std::unique_ptr<OfflineMasteringChain>
        {
            if (driveInput != nullptr && shaping != keptShaping)
            {
                driveInput->startOver();
                keptShaping = shaping;
            }
            stageCount = (shaping != nullptr ? 6 : 5) + (options.removeDcOffset ? 1 : 0)
                         + (options.truePeakMode == MasteringOptions::TruePeakMode::limit && parameters[MasteringParameter::truePeak] > 0.5f ? 1 : 0);
            stageProgress = 0.0f;
            stageFraction = 0.0f;
            stageIndex = 0;
            loudnessPass = ++pass;
            auto withDrive = parameters;
            withDrive[MasteringParameter::loudness] = drive;
            auto chain = std::make_unique<OfflineMasteringChain> (*this, withDrive, std::move (shaping), driveInput);
            return chain->run() ? std::move (chain) : nullptr;
        };
        const auto masterAt = [&masterWith] (float drive) { return masterWith (drive, nullptr); };
        const auto chosenDrive = parameters[MasteringParameter::loudness];

        std::unique_ptr<OfflineMasteringChain> result;
        if (reference != nullptr)
        {
            const auto target = targetLoudness.value_or (*reference->analysis.integratedLufs);
            auto search = masterToReference (*reference->spectrum, target, chosenDrive, masterWith, driveRange);
            result = std::move (search.pass);
            loudnessShortfall = search.shortfall;
        }
        else if (const auto target = targetLoudness)
        {
            auto search = searchLoudness (*target, chosenDrive, masterAt, driveRange);
            result = std::move (search.pass);
            loudnessShortfall = search.shortfall;
        }
        else
        {
            result = masterAt (chosenDrive);
        }
        if (result != nullptr)
            result->publish();
        finished = result != nullptr;
    }
    catch (const std::bad_alloc&)
    {
        jobFailureReason = "there is not enough memory to process it";
    }
    catch (const std::system_error&)
    {
        // The job's second thread could not start.
        jobFailureReason = "there is not enough memory to start its threads";
    }
    catch (const SourceChanged& problem)
    {
        jobFailureReason = problem.what();
    }
    catch (const SourceUnreadable& problem)
    {
        jobFailureReason = "the track could not be read again (" + juce::String (problem.what()) + ")";
    }

    if (finished)
    {
        processedSampleRate = targetSampleRate;
        announceStatus (Processed);
    }
    else
    {
        // The requested rate gives way to the rate of the result still shown.
        targetSampleRate = processedSampleRate;
        announceStatus (Stopped);
    }
}

void ProcessorTypeI::prepareRealtime (double sampleRate)
{
    // At the same rate and oversampling the chain in use goes on, its state carried over.
    parameterSnapshot = readMasteringParameters();
    const auto options = masteringOptions;
    if (realtimePrepared && sampleRate == realtimeSampleRate && options.oversampling == realtimeOversampling)
        return;
    auto chain = std::make_unique<RealtimeMasteringChain>();
    chain->prepare (parameterSnapshot, sampleRate, NetworkSettings::BandSplit::grouped, options.oversampling, options.removeDcOffset);
    realtimeHost.offer (std::move (chain), parameterSnapshot);
    realtimeSampleRate = sampleRate;
    realtimeOversampling = options.oversampling;
    realtimePrepared = true;
}

void ProcessorTypeI::updateRealtimeParameters()
{
    // The next block reads them itself.
    parameterSnapshot = readMasteringParameters();
}

void ProcessorTypeI::processRealtime (const float* const*, int, float* const* outputs, int numOutputs, int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;
    // The gate marks a block in the chain: a job starts once none is, so
    // every block after its start sees Processing. Nothing else waits here.
    if (! busy.tryEnter())
        return;
    auto* chain = realtimeHost.chainFor (readMasteringParameters());
    if (chain != nullptr && status.load() != Processing)
        chain->process (outputs, numOutputs, numSamples, robustPeak.load(), normalisationGain.load());
    busy.leave();
}
