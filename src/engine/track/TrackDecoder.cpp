/*
 * Picks the opener that suits the recognised kind of file, and passes on the recogniser's own
 * reason when the kind is unreadable.
 */
#include "TrackDecoder.h"

std::unique_ptr<TrackDecoder> openTrackDecoder (const juce::File& file, const RecognisedAudio& recognised, juce::String& problem)
{
    switch (recognised.kind)
    {
        // WAV and AIFF share one opener, told apart by the flag, while 64-bit float WAV goes to
        // its own.
        case RecognisedAudio::Kind::wav: return openUncompressedDecoder (file, false, problem);
        case RecognisedAudio::Kind::aiff: return openUncompressedDecoder (file, true, problem);
        case RecognisedAudio::Kind::wavFloat64: return openFloat64WavDecoder (file, problem);
        case RecognisedAudio::Kind::flac: return openFlacDecoder (file, problem);
        case RecognisedAudio::Kind::mp3: return openMp3Decoder (file, problem);
        case RecognisedAudio::Kind::opus: return openOpusDecoder (file, problem);
        case RecognisedAudio::Kind::unreadable: break;
    }
    problem = recognised.problem;
    return nullptr;
}
