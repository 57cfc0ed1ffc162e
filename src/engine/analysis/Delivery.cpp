/*
 * Writes a master, measures the file as it decodes and, for lossy formats on request, lowers the
 * gain and encodes again while the decoded peak is too high. Both the first write and the repeats
 * go through writeAndReadBack, whose analysis decides whether another round follows.
 */
#include "Delivery.h"

#include "DeliveredTrack.h"

namespace
{
constexpr int mostCodecSafeRounds = 3;
constexpr double codecSafeMarginDb = 0.05;

void writeAndReadBack (Delivery& delivery, const juce::AudioBuffer<float>& master, double sampleRate, const ExportSettings& settings,
                       const juce::File& target, const std::atomic<bool>* interrupted)
{
    delivery.written = writeProcessedTrack (master, sampleRate, settings, target, interrupted);
    delivery.wasInterrupted = delivery.written.failed() && interrupted != nullptr && interrupted->load();
    // Drops the previous round's analysis, so that a failed write ends the loop in deliverMaster.
    delivery.analysis.reset();
    if (delivery.written.failed())
        return;
    // `interrupted` is not passed here: a stopped measurement would look like an unreadable file
    // and get it deleted.
    delivery.analysis = analyseDeliveredFile (target, settings.format);
    delivery.unreadable = ! delivery.analysis;
    if (delivery.unreadable)
        target.deleteFile();
}
}

Delivery deliverMaster (juce::AudioBuffer<float>& master, double sampleRate, const ExportSettings& settings, const juce::File& target,
                        bool codecSafe, double ceilingDb, const std::atomic<bool>* interrupted)
{
    Delivery delivery;
    writeAndReadBack (delivery, master, sampleRate, settings, target, interrupted);
    for (int round = 0; codecSafe && isLossy (settings.format) && delivery.analysis && delivery.analysis->truePeakDbtp > ceilingDb
                        && round < mostCodecSafeRounds;
         ++round)
    {
        // A peak of -0.6 dBTP against a ceiling of -1 takes off 0.45 dB. The gain stays in
        // `master`, so later rounds add to it.
        const auto down = delivery.analysis->truePeakDbtp - ceilingDb + codecSafeMarginDb;
        master.applyGain (juce::Decibels::decibelsToGain ((float) -down));
        delivery.turnedDownDb += down;
        writeAndReadBack (delivery, master, sampleRate, settings, target, interrupted);
    }
    return delivery;
}
