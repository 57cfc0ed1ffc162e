#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace
{
struct Result
{
    juce::String output;
    int status;
};

// Runs a shell command and collects its output, both streams.
Result run (const juce::String& command)
{
    Result result { {}, -1 };
    if (auto* pipe = popen ((command + " 2>&1").toRawUTF8(), "r"))
    {
        char buffer[4096];
        for (size_t got; (got = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
            result.output += juce::String::fromUTF8 (buffer, (int) got);
        result.status = pclose (pipe);
    }
    return result;
}

juce::String quoted (const juce::File& file)
{
    return file.getFullPathName().quoted();
}

const char* const installedFiles[] = {
    "bin/velmora",
    "bin/velmora-cli",
    "share/applications/org.orvane.Velmora.desktop",
    "share/icons/hicolor/scalable/apps/org.orvane.Velmora.svg",
    "share/metainfo/org.orvane.Velmora.metainfo.xml",
    "share/man/man1/velmora-cli.1",
    "share/doc/velmora/copyright",
    "lib/lv2/Velmora II.lv2/manifest.ttl",
    "lib/lv2/Velmora II.lv2/presets.ttl",
    "lib/lv2/Velmora II.lv2/dsp.ttl",
    "lib/lv2/Velmora II.lv2/ui.ttl",
    "lib/lv2/Velmora II.lv2/libVelmora II.so",
    "lib/vst3/Velmora II.vst3/Contents/x86_64-linux/Velmora II.so",
};

class Installation : public ::testing::Test
{
protected:
    Installation()
    {
        installed = run ("cmake --install " + quoted (build) + " --prefix " + quoted (prefix));
    }

    const juce::File build { VELMORA_BUILD_DIR };
    AudioFixtures::ScratchFolder folder;
    const juce::File prefix = folder.file ("prefix");
    Result installed;
};
}

TEST_F (Installation, PutsEveryFileInPlaceAndTheDesktopFilesValidate)
{
    ASSERT_EQ (installed.status, 0) << installed.output;
    for (const auto* path : installedFiles)
        EXPECT_TRUE (prefix.getChildFile (path).existsAsFile()) << path;

    const auto desktop = run ("desktop-file-validate " + quoted (prefix.getChildFile (installedFiles[2])));
    EXPECT_EQ (desktop.status, 0) << desktop.output;
    EXPECT_TRUE (desktop.output.trim().isEmpty()) << desktop.output;
    const auto metainfo = run ("appstreamcli validate --no-net " + quoted (prefix.getChildFile (installedFiles[4])));
    EXPECT_EQ (metainfo.status, 0) << metainfo.output;

    const auto entry = prefix.getChildFile (installedFiles[2]).loadFileAsString();
    for (const auto* line : { "Name=Velmora II", "Exec=velmora %f", "Categories=Audio;AudioVideo;" })
        EXPECT_TRUE (entry.contains (line)) << line;
    EXPECT_TRUE (entry.contains ("audio/flac") && entry.contains ("audio/mpeg") && entry.contains ("audio/x-aiff") && entry.contains ("audio/x-wav"));
}

TEST_F (Installation, TheInstalledToolRunsAndItsManualPageSaysWhatItsHelpSays)
{
    ASSERT_EQ (installed.status, 0) << installed.output;
    const auto cli = prefix.getChildFile ("bin/velmora-cli");
    const auto version = run (quoted (cli) + " --version");
    EXPECT_EQ (version.status, 0);
    EXPECT_EQ (version.output.trim(), "velmora-cli 2.1.5");

    const auto manual = prefix.getChildFile ("share/man/man1/velmora-cli.1").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines (run (quoted (cli) + " --help").output))
        EXPECT_TRUE (manual.contains (line)) << line;
}

TEST_F (Installation, TheDebianPackageHoldsWhatIsInstalledAndNamesItsLibraries)
{
    ASSERT_EQ (installed.status, 0) << installed.output;
    const auto packages = folder.file ("packages");
    const auto made = run ("cpack -G DEB -B " + quoted (packages) + " --config " + quoted (build.getChildFile ("CPackConfig.cmake")));
    ASSERT_EQ (made.status, 0) << made.output;
    const auto debs = packages.findChildFiles (juce::File::findFiles, false, "velmora_2.1.5_*.deb");
    ASSERT_EQ (debs.size(), 1) << made.output;
    const auto deb = debs[0];

    std::set<juce::String> packaged, expected;
    for (const auto& line : juce::StringArray::fromLines (run ("dpkg-deb -c " + quoted (deb)).output))
        if (line.isNotEmpty() && ! line.endsWith ("/"))
            packaged.insert (line.fromFirstOccurrenceOf ("./usr/", false, false));
    for (const auto* path : installedFiles)
        expected.insert (path);
    EXPECT_EQ (packaged, expected);

    const auto depends = run ("dpkg-deb -f " + quoted (deb) + " Depends").output;
    for (const auto* library : { "libc6", "libstdc++6", "libfftw3-single3", "libflac", "libx11-6" })
        EXPECT_TRUE (depends.contains (library)) << library << " in " << depends;
}
