/*
 * Splits paths into folder, file name, extension and base name, and checks each field against a
 * table, then repeats it with a name that is not UTF-8. The folder keeps its final slash and the
 * extension its dot, so folder, base name and extension joined give the path again.
 */
#include "engine/track/FileNameFields.h"
#include "persistence/FileIdentity.h"

#include <gtest/gtest.h>

namespace
{
struct NameCase
{
    // Found by GoogleTest through the argument's type; a failure then shows the path instead of
    // the struct's raw bytes.
    friend void PrintTo (const NameCase& testCase, std::ostream* os) { *os << testCase.path; }

    const char* path;
    const char* fileName;
    const char* fileFolder;
    const char* fileExtension;
    const char* fileBaseName;
};

class SplitPath : public ::testing::TestWithParam<NameCase> {};
}

TEST_P (SplitPath, GivesEachField)
{
    const auto& expected = GetParam();
    const auto fields = FileNameFields::fromPath (expected.path);
    EXPECT_EQ (fields.filePath, expected.path);
    EXPECT_EQ (fields.fileName, expected.fileName);
    EXPECT_EQ (fields.fileFolder, expected.fileFolder);
    EXPECT_EQ (fields.fileExtension, expected.fileExtension);
    EXPECT_EQ (fields.fileBaseName, expected.fileBaseName);
}

// Only the last dot of the file name splits it, and a dot in a folder such as v1.2 does not count.
INSTANTIATE_TEST_SUITE_P (Paths, SplitPath,
                          ::testing::Values (NameCase { "/music/mix.final.wav", "mix.final.wav", "/music/", ".wav", "mix.final" },
                                             NameCase { "/music/v1.2/take", "take", "/music/v1.2/", "", "take" },
                                             NameCase { "/track.FLAC", "track.FLAC", "/", ".FLAC", "track" },
                                             NameCase { "song.mp3", "song.mp3", "", ".mp3", "song" }));

// A name is bytes: fields of one that is not UTF-8 keep its bytes.
TEST (SplitPath, KeepsTheBytesOfNamesThatAreNotUtf8)
{
    // Octal 351 is the single byte 0xE9, which cannot stand alone in UTF-8.
    const auto fields = FileNameFields::fromPath (pathText ("/m\351/caf\351.x.wav"));
    EXPECT_EQ (fields.fileName.toStdString(), "caf\351.x.wav");
    EXPECT_EQ (fields.fileFolder.toStdString(), "/m\351/");
    EXPECT_EQ (fields.fileExtension.toStdString(), ".wav");
    EXPECT_EQ (fields.fileBaseName.toStdString(), "caf\351.x");
}
