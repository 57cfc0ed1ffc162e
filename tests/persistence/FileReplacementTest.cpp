#include "engine/track/TrackWriter.h"
#include "persistence/FileIdentity.h"
#include "persistence/FileReplacement.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Hidden names included.
int namesIn (const AudioFixtures::ScratchFolder& folder)
{
    return folder.file ("").getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

bool unnamedFilesWorkIn (const juce::File& folder)
{
    const auto descriptor = open (folder.getFullPathName().toRawUTF8(), O_TMPFILE | O_WRONLY, 0600);
    if (descriptor >= 0)
        close (descriptor);
    return descriptor >= 0;
}
}

TEST (FileIdentity, OneFileByAnyPathIsTheSameFile)
{
    AudioFixtures::ScratchFolder folder;
    const auto original = folder.file ("a.wav");
    ASSERT_TRUE (original.replaceWithText ("audio"));
    ASSERT_TRUE (folder.file ("twin.wav").replaceWithText ("audio"));
    ASSERT_EQ (link (original.getFullPathName().toRawUTF8(), folder.file ("hard.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (original.createSymbolicLink (folder.file ("soft.wav"), true));
    ASSERT_TRUE (folder.file ("sub").createDirectory());

    const struct
    {
        const char* path;
        bool same;
    } cases[] = {
        { "a.wav", true }, { "hard.wav", true }, { "soft.wav", true }, { "sub/../a.wav", true },
        { "twin.wav", false }, { "missing.wav", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSameFile (original, folder.file ("").getChildFile (c.path)), c.same) << c.path;
}

TEST (FileReplacement, ALinkStaysALinkAndALinkToNothingIsRefused)
{
    AudioFixtures::ScratchFolder folder, elsewhere;
    const auto target = elsewhere.file ("song.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));
    const auto linked = folder.file ("link.wav");
    ASSERT_EQ (symlink (target.getRelativePathFrom (folder.file ("")).toRawUTF8(), linked.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (replaceFileContents (linked, juce::String ("new")).wasOk());
    EXPECT_TRUE (linked.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (namesIn (elsewhere), 1) << "nothing but the target beside it";

    ASSERT_TRUE (target.deleteFile());
    juce::AudioBuffer<float> track (2, 100);
    track.clear();
    const auto refused = writeProcessedTrack (track, 44100.0, {}, linked);
    EXPECT_EQ (refused.getErrorMessage(), "it is a link to a file that does not exist");
    EXPECT_TRUE (linked.isSymbolicLink());
    EXPECT_FALSE (target.exists());
}

// A killed process cannot clean up; a file without a name needs no cleaning.
TEST (FileReplacement, TheFileBeingWrittenHasNoNameUntilItIsComplete)
{
    AudioFixtures::ScratchFolder folder;
    if (! unnamedFilesWorkIn (folder.file ("")))
        GTEST_SKIP() << "this file system cannot hold unnamed files";

    const auto target = folder.file ("out.wav");
    ReplacementFile replacement (target);
    ASSERT_TRUE (replacement.opened());
    replacement.createStream()->writeText ("complete", false, false, nullptr);
    EXPECT_EQ (namesIn (folder), 0);
    ASSERT_TRUE (replacement.commit().wasOk());
    EXPECT_EQ (namesIn (folder), 1);
    EXPECT_EQ (target.loadFileAsString(), "complete");
}
