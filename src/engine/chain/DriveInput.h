#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

// What the stages after the LOUDNESS drive take from the rest of the
// network, kept from one pass so that a loudness search's later passes,
// which differ in the drive alone, re-run only those stages: each channel's
// mid/side mix, and the gains of its two keyed compressors at the frames
// where they acted. The keys come before the drive, so those gains are the
// same at any drive; the keyed compressors act on the loudest transients
// only, so few are noted. Where they act too often to note cheaply, nothing
// is kept and every pass runs whole.
//
// The mixes go to an unnamed scratch file, not to memory: a search that one
// pass ends costs no more memory than a plain master, and the later passes
// of one that goes on read them back block by block. Where the file cannot
// be made or written (a full disk), nothing is kept.
//
// The passes also hand on their track buffers: fresh memory is cleared by
// the system as it is first written, which cost a pass as much as its
// stages after the drive.
class DriveInput
{
public:
    struct NotedGain
    {
        int frame;
        float gain;
    };

    struct Channel
    {
        std::vector<NotedGain> keyed, midKeyed;

        // Past its share of the limit a channel notes nothing more, and
        // the whole is given up when the pass ends.
        void note (std::vector<NotedGain>& gains, int frame, float gain);

        // Keeps `frames` frames of mix from `frame` on; one that cannot be
        // kept gives the whole up when the pass ends.
        void keepMix (const float* mix, int frame, int frames) noexcept;
        // The mix kept from `frame` on, `frames` of it, valid until the
        // next call. Throws SourceUnreadable when it cannot be read back.
        const float* keptMix (int frame, int frames);

        // The gain noted at `frame`, moving `next` past it; null where none was.
        static const float* gainAt (const NotedGain*& next, const NotedGain* end, int frame) noexcept
        {
            return next != end && next->frame == frame ? &(next++)->gain : nullptr;
        }

        // The first gain noted at or after `frame`.
        static const NotedGain* firstFrom (const std::vector<NotedGain>& gains, int frame) noexcept;

    private:
        friend class DriveInput;
        int file = -1;
        juce::int64 firstByte = 0; // where its mix starts in the file
        std::vector<float> readBack;
        std::size_t gainLimit = 0;
        bool overflowed = false;
    };

    DriveInput() = default;
    ~DriveInput();
    DriveInput (const DriveInput&) = delete;
    DriveInput& operator= (const DriveInput&) = delete;

    // The first pass of a job makes room for `frames` frames of mix. Then
    // the pass fills it, if it is still to be filled (startFilling says
    // whether).
    void makeRoom (int frames);
    bool startFilling();
    void finishFilling();
    bool isFilled() const noexcept { return state == State::filled; }

    // What was kept no longer holds (the passes to come shape their input
    // otherwise): the next pass fills it again, in the room already made.
    // The spare buffer stays.
    void startOver();

    Channel& channel (int index) noexcept { return channels[(std::size_t) index]; }
    const Channel& channel (int index) const noexcept { return channels[(std::size_t) index]; }

    using TrackBuffer = std::shared_ptr<juce::AudioBuffer<float>>;
    // A buffer a pass let go of, when it has this size; else null.
    TrackBuffer takeSpare (int numChannels, int frames);
    void giveSpare (TrackBuffer buffer) { spare = std::move (buffer); }

private:
    enum class State
    {
        empty,
        roomMade,
        filling,
        filled,
        unusable
    };

    void giveUp();

    State state = State::empty;
    std::array<Channel, 2> channels;
    int file = -1;
    TrackBuffer spare;
};
