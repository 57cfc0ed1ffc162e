/*
 * Stores each channel's mix in one scratch file and its noted gains in memory, for later passes to
 * read back. The state runs from makeRoom through startFilling and finishFilling to filled, and
 * startOver returns it to the point where room is made. An overflow or failed write only sets a
 * flag during the pass; finishFilling then drops everything for good. DriveInput owns the
 * descriptor, and the channels merely borrow it.
 */
#include "DriveInput.h"

#include "SourceFrames.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Noted gains take at most an eighth of the room of the mix: a gain for
// one frame in sixteen, while on music they act on a few in ten thousand.
constexpr std::size_t framesPerNotedGain = 16;

// Unnamed where the file system allows, so that nothing is left behind
// even by a killed process; else named for a moment.
int openScratchFile()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    const auto unnamed = open (folder.toRawUTF8(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0)
        return unnamed;
    // mkostemp writes the chosen name over the Xs, so the string must be writable and afterwards
    // holds the name to unlink. The open descriptor keeps the file alive without a name.
    auto pattern = (folder + "/velmora-drive-XXXXXX").toStdString();
    const auto named = mkostemp (pattern.data(), O_CLOEXEC);
    if (named >= 0)
        unlink (pattern.c_str());
    return named;
}

// All of `bytes` at `at` through pread or pwrite, short counts and
// interruptions taken up.
template <typename Byte, typename Transfer>
bool transferWhole (Transfer transfer, int file, Byte* data, std::size_t bytes, juce::int64 at) noexcept
{
    while (bytes > 0)
    {
        const auto moved = transfer (file, data, bytes, (off_t) at);
        if (moved < 0 && errno == EINTR)
            continue;
        // Zero means no progress, such as reading past the end of the file, and would otherwise
        // loop forever.
        if (moved <= 0)
            return false;
        data += moved;
        at += moved;
        bytes -= (std::size_t) moved;
    }
    return true;
}
}

void DriveInput::Channel::note (std::vector<NotedGain>& gains, int frame, float gain)
{
    // Both lists draw on one limit, so many gains in one leave less room for the other.
    if (keyed.size() + midKeyed.size() < gainLimit)
        gains.push_back ({ frame, gain });
    else
        overflowed = true;
}

const DriveInput::NotedGain* DriveInput::Channel::firstFrom (const std::vector<NotedGain>& gains, int frame) noexcept
{
    // The binary search needs gains noted in rising frame order. When none is left it returns the
    // end pointer, which gainAt accepts as its end.
    return std::lower_bound (gains.data(), gains.data() + gains.size(), frame,
                             [] (const NotedGain& noted, int wanted) { return noted.frame < wanted; });
}

void DriveInput::Channel::keepMix (const float* mix, int frame, int frames) noexcept
{
    const auto bytes = (std::size_t) frames * sizeof (float);
    // The offset is widened before multiplying: frame 600,000,000 starts 2.4 billion bytes in,
    // beyond a 32-bit int. After a failure, later blocks are skipped.
    if (! overflowed && ! transferWhole (pwrite, file, reinterpret_cast<const char*> (mix), bytes, firstByte + (juce::int64) frame * (juce::int64) sizeof (float)))
        overflowed = true;
}

const float* DriveInput::Channel::keptMix (int frame, int frames)
{
    if (readBack.size() < (std::size_t) frames)
        readBack.resize ((std::size_t) frames);
    if (! transferWhole (pread, file, reinterpret_cast<char*> (readBack.data()), (std::size_t) frames * sizeof (float), firstByte + (juce::int64) frame * (juce::int64) sizeof (float)))
        throw SourceUnreadable ("the input kept for the next pass could not be read back");
    return readBack.data();
}

DriveInput::~DriveInput()
{
    if (file >= 0)
        close (file);
}

void DriveInput::makeRoom (int frames)
{
    // Only the first call counts; later passes keep its layout and limits whatever `frames` they
    // give.
    if (state != State::empty)
        return;
    file = openScratchFile();
    if (file < 0)
    {
        state = State::unusable;
        return;
    }
    const auto perChannel = (std::size_t) std::max (0, frames);
    for (std::size_t c = 0; c < channels.size(); ++c)
    {
        channels[c].file = file;
        // The channels lie end to end: for 1000 frames the second starts at byte 4000, and each
        // channel may note 62 gains. A mix longer than `frames` would run into the next channel.
        channels[c].firstByte = (juce::int64) (c * perChannel * sizeof (float));
        channels[c].gainLimit = perChannel / framesPerNotedGain;
    }
    state = State::roomMade;
}

bool DriveInput::startFilling()
{
    if (state != State::roomMade)
        return false;
    state = State::filling;
    return true;
}

void DriveInput::finishFilling()
{
    if (state != State::filling)
        return;
    if (std::any_of (channels.begin(), channels.end(), [] (const Channel& kept) { return kept.overflowed; }))
        giveUp();
    else
        state = State::filled;
}

void DriveInput::startOver()
{
    if (state != State::filled)
        return;
    // The mixes need no clearing, as the next filling writes over them at the same offsets.
    for (auto& kept : channels)
    {
        kept.keyed.clear();
        kept.midKeyed.clear();
    }
    state = State::roomMade;
}

void DriveInput::giveUp()
{
    channels = {};
    if (file >= 0)
        close (file);
    // Keeps the destructor from closing the descriptor a second time.
    file = -1;
    state = State::unusable;
}

DriveInput::TrackBuffer DriveInput::takeSpare (int numChannels, int frames)
{
    // A buffer of another size stays as the spare; a match is moved out, leaving none.
    if (spare == nullptr || spare->getNumChannels() != numChannels || spare->getNumSamples() != frames)
        return nullptr;
    return std::move (spare);
}
