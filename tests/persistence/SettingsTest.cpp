/*
 * Checks how settings travel between settings.xml and the globals the program works with. A test
 * makes a temporary home, then startWith optionally plants a file there and runs
 * initialiseAppData, which fills the globals; writeSettings or settingHasChanged puts them back on
 * disk. Calling startWith again without text acts as a restart on the same file. The globals
 * outlive a test, so settingsChanged is lowered wherever a test has raised it.
 */
#include "engine/processor/ProcessorTypeI.h"
#include "persistence/AppData.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
struct SettingsCase
{
    // GoogleTest finds this through the argument's type and prints the case's name instead of the
    // object's bytes.
    friend void PrintTo (const SettingsCase& testCase, std::ostream* os) { *os << testCase.name; }

    // Also becomes the end of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::optional<const char*> fileText; // none: no settings file
    const char* expectedEngine;
};

// Deep enough to exhaust the stack of a recursive parser.
const std::string deeplyNested = "<xml>" + juce::String::repeatedString ("<a>", 50000).toStdString()
                                 + juce::String::repeatedString ("</a>", 50000).toStdString() + "</xml>";

// A huge file is refused unread, whatever it holds.
const std::string oversized = "<xml><fftRenderEngine>software</fftRenderEngine><!--" + std::string (2 << 20, ' ') + "--></xml>";

// The instantiated suite is called Files/ReadSettings, so the plain TESTs named ReadSettings below
// form a suite of their own and do not clash with this fixture.
class ReadSettings : public ::testing::TestWithParam<SettingsCase> {};

juce::File settingsFileIn (const TemporaryHome& home)
{
    return home.path().getChildFile (".config/Orvane/Velmora/settings.xml");
}

// Without text an existing file is left in place, which is how a test restarts on what it has just
// written.
std::shared_ptr<ProcessorTypeI> startWith (const TemporaryHome& home, std::optional<const char*> fileText)
{
    // A flag left raised by an earlier test would make writeSettings write where a test expects it
    // not to.
    settingsChanged = false;
    if (fileText)
    {
        // Creates the missing parent folders as well; the data folder does not exist before the
        // first start.
        settingsFileIn (home).create();
        // JUCE would otherwise turn each line feed into a carriage return and line feed, and the
        // later comparisons with the original text would fail.
        settingsFileIn (home).replaceWithText (*fileText, false, false, "\n");
    }
    auto processor = std::make_shared<ProcessorTypeI>();
    initialiseAppData (processor);
    return processor;
}
}

TEST_P (ReadSettings, TakesTheElementTextAndLeavesTheFileAlone)
{
    const auto& setting = GetParam();
    TemporaryHome home;
    startWith (home, setting.fileText);

    // The global may still hold the engine of an earlier case, so an expected "gpu" also shows
    // that a start sets the default anew.
    EXPECT_EQ (fftRenderEngine, setting.expectedEngine);

    // Nothing changed in this run: shutdown writes nothing.
    EXPECT_FALSE (writeSettings());
    // A start without a file must not leave one behind, and a file that was refused must still be
    // there.
    EXPECT_EQ (settingsFileIn (home).existsAsFile(), setting.fileText.has_value());
    if (setting.fileText)
    {
        EXPECT_EQ (settingsFileIn (home).loadFileAsString(), *setting.fileText);
    }
}

// Case is kept as written, so "GPU" stays upper case. The oversized text names software in a
// well-formed element, yet gpu is expected, which shows that its content is not used.
INSTANTIATE_TEST_SUITE_P (Files, ReadSettings,
                          ::testing::Values (SettingsCase { "none", std::nullopt, "gpu" },
                                             SettingsCase { "software", "<xml>\n<fftRenderEngine>software</fftRenderEngine>\n</xml>", "software" },
                                             SettingsCase { "upperCase", "<xml><fftRenderEngine>GPU</fftRenderEngine></xml>", "GPU" },
                                             SettingsCase { "garbage", "<<<not xml", "gpu" },
                                             SettingsCase { "tooDeep", deeplyNested.c_str(), "gpu" },
                                             SettingsCase { "oversized", oversized.c_str(), "gpu" },
                                             // Found by fuzzing: text after a processing instruction hung the parser.
                                             SettingsCase { "instructionInside", "<xml><fftRenderEngine><?x?>software</fftRenderEngine></xml>", "gpu" },
                                             SettingsCase { "noElement", "<xml><other>software</other></xml>", "gpu" }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (WriteSettings, ToggledTwiceStillRewritesTheFile)
{
    TemporaryHome home;
    startWith (home, "<xml><fftRenderEngine>GPU</fftRenderEngine></xml>");

    // The engine ends up as gpu, the default. Writing depends on the raised flag and not on
    // whether the value differs from some earlier one.
    fftRenderEngine = "software";
    settingsChanged = true;
    fftRenderEngine = "gpu";

    EXPECT_TRUE (writeSettings());
    // The file is written anew in the program's own layout, with one element per line and no line
    // feed at the end, whatever layout it had.
    EXPECT_EQ (settingsFileIn (home).loadFileAsString(), "<xml>\n<fftRenderEngine>gpu</fftRenderEngine>\n</xml>");
    settingsChanged = false;
}

TEST (WriteSettings, TheLastTrackFolderIsKeptForTheNextStart)
{
    TemporaryHome home;
    startWith (home, std::nullopt);
    EXPECT_EQ (openDialogFolder(), home.path()) << "no desktop folder: the home folder, never a missing one";

    // The name needs escaping in XML, so the folder comes back right only if writing and reading
    // agree on it.
    const auto folder = home.path().getChildFile ("Rock & <Roll>");
    ASSERT_TRUE (folder.createDirectory());
    // Written at once: an app killed later keeps it.
    rememberTrackFolder (folder.getChildFile ("song.wav"));
    // The flag stays raised although the file is already written; a start or the test itself has
    // to lower it.
    EXPECT_TRUE (settingsChanged);
    EXPECT_EQ (settingsFileIn (home).loadFileAsString(),
               "<xml>\n<fftRenderEngine>gpu</fftRenderEngine>\n<lastTrackFolder>" + home.path().getFullPathName()
                   + "/Rock &amp; &lt;Roll&gt;</lastTrackFolder>\n</xml>");

    startWith (home, std::nullopt);
    EXPECT_EQ (openDialogFolder(), folder);
    // The folder of the given file is what is kept, so a second file from the same folder is no
    // change. Neither file has to exist.
    rememberTrackFolder (folder.getChildFile ("other.wav"));
    EXPECT_FALSE (settingsChanged) << "the same folder changes nothing";

    ASSERT_TRUE (folder.deleteRecursively());
    EXPECT_EQ (openDialogFolder(), home.path()) << "a folder that has gone is not offered";
}

TEST (ReadSettings, TheTargetLoudnessIsOffUnlessTheFileHoldsAUsableOne)
{
    // Spaces around a number are ignored. A number can still be refused: -3 means off, just as a
    // word does. Fractions go to a whole number, -14.5 to -15 and -9.2 to -9.
    const std::pair<const char*, std::optional<double>> files[] = {
        { "<xml>\n<fftRenderEngine>gpu</fftRenderEngine>\n</xml>", std::nullopt },
        { "<xml>\n<fftRenderEngine>gpu</fftRenderEngine>\n<targetLoudness>-14</targetLoudness>\n</xml>", -14.0 },
        { "<xml><targetLoudness> -23 </targetLoudness></xml>", -23.0 },
        { "<xml><targetLoudness>off</targetLoudness></xml>", std::nullopt },
        { "<xml><targetLoudness>-3</targetLoudness></xml>", std::nullopt },
        { "<xml><targetLoudness>loud</targetLoudness></xml>", std::nullopt },
        // The screen shows whole numbers: what it shows is what is mastered to.
        { "<xml><targetLoudness>-14.5</targetLoudness></xml>", -15.0 },
        { "<xml><targetLoudness>-9.2</targetLoudness></xml>", -9.0 },
    };
    for (const auto& [text, expected] : files)
    {
        // A new home for each text, so that no case can read the file of the one before.
        TemporaryHome home;
        startWith (home, text);
        EXPECT_EQ (targetLoudnessLufs(), expected) << text;
        // Rounding -14.5 to -15 while reading does not count as a change, so the file keeps its
        // own text.
        EXPECT_FALSE (writeSettings()) << "read, not changed: " << text;
    }

    TemporaryHome home;
    startWith (home, "<xml>\n<fftRenderEngine>software</fftRenderEngine>\n</xml>");
    targetLoudness = "-14";
    settingHasChanged();
    // No writeSettings call is needed before this check, because settingHasChanged writes at once.
    EXPECT_EQ (settingsFileIn (home).loadFileAsString(),
               "<xml>\n<fftRenderEngine>software</fftRenderEngine>\n<targetLoudness>-14</targetLoudness>\n</xml>");
    targetLoudness = "off";
    // The flag is still raised from settingHasChanged, so this writes again. A target of "off" is
    // stored by leaving its element out.
    EXPECT_TRUE (writeSettings());
    EXPECT_EQ (settingsFileIn (home).loadFileAsString(), "<xml>\n<fftRenderEngine>software</fftRenderEngine>\n</xml>");
    settingsChanged = false;
}

TEST (ReadSettings, TheReferenceIsRememberedAsOnePathWhateverItsName)
{
    TemporaryHome home;
    startWith (home, "<xml>\n<fftRenderEngine>gpu</fftRenderEngine>\n</xml>");
    EXPECT_TRUE (referenceTrack.isEmpty());
    referenceTrack = "/music/R&B <final>/mix \"2\".wav";
    settingsChanged = true;
    ASSERT_TRUE (writeSettings());
    // A copy is needed because the restart fills referenceTrack again; comparing the global with
    // itself would prove nothing.
    const auto written = referenceTrack;
    startWith (home, std::nullopt);
    EXPECT_EQ (referenceTrack, written);
    // An empty path is stored as no element at all, which brings the file back to its first form.
    referenceTrack = {};
    settingsChanged = true;
    EXPECT_TRUE (writeSettings());
    EXPECT_EQ (settingsFileIn (home).loadFileAsString(), "<xml>\n<fftRenderEngine>gpu</fftRenderEngine>\n</xml>");
    settingsChanged = false;
}

TEST (ReadSettings, OversamplingAndTheTruePeakModeAreKeptAndUnknownTextsMeanTheDefaults)
{
    // A missing or unknown text gives factor 1 and no limiting, so "16x" counts as 1 and "loud" as
    // false.
    const struct
    {
        const char* text;
        int factor;
        bool limits;
    } files[] = {
        { "<xml><fftRenderEngine>gpu</fftRenderEngine></xml>", 1, false },
        { "<xml><oversampling>4x</oversampling><truePeakMode>limit</truePeakMode></xml>", 4, true },
        { "<xml><oversampling> 2x </oversampling><truePeakMode>scale</truePeakMode></xml>", 2, false },
        { "<xml><oversampling>16x</oversampling><truePeakMode>loud</truePeakMode></xml>", 1, false },
    };
    for (const auto& file : files)
    {
        TemporaryHome home;
        startWith (home, file.text);
        EXPECT_EQ (dynamicsOversampling, file.factor) << file.text;
        EXPECT_EQ (truePeakLimits, file.limits) << file.text;
    }

    TemporaryHome home;
    startWith (home, "<xml>\n<fftRenderEngine>gpu</fftRenderEngine>\n</xml>");
    dynamicsOversampling = 4;
    truePeakLimits = true;
    settingHasChanged();
    // The loop above showed that a start sets both globals from the file, so the 4 and true found
    // next were read back and not merely left over.
    startWith (home, std::nullopt);
    EXPECT_EQ (dynamicsOversampling, 4);
    EXPECT_TRUE (truePeakLimits);
    dynamicsOversampling = 1;
    truePeakLimits = false;
    settingsChanged = true;
    EXPECT_TRUE (writeSettings());
    // Values equal to their defaults get no element, while the engine is written even when it is
    // the default.
    EXPECT_EQ (settingsFileIn (home).loadFileAsString(), "<xml>\n<fftRenderEngine>gpu</fftRenderEngine>\n</xml>");
    settingsChanged = false;
}

TEST (WriteSettings, AFileThatCouldNotBeReadIsNeverWrittenOver)
{
    TemporaryHome home;
    // A refused file leaves the defaults in memory. Writing them out would destroy settings that
    // may still be recoverable by hand.
    startWith (home, oversized.c_str());
    fftRenderEngine = "software";
    settingsChanged = true;

    EXPECT_FALSE (writeSettings());
    EXPECT_EQ (settingsFileIn (home).getSize(), (juce::int64) oversized.size());
    settingsChanged = false;
}

TEST (WriteSettings, FirstStartCreatesNoSettingsFile)
{
    TemporaryHome home;
    startWith (home, std::nullopt);
    // Starting creates the data folder, but the settings file waits until a setting changes.
    EXPECT_TRUE (settingsFileIn (home).getParentDirectory().isDirectory());
    EXPECT_FALSE (settingsFileIn (home).exists());
}

TEST (DataFolder, WithoutAHomeNothingIsWrittenAndTheFactoryPresetsServe)
{
    TemporaryHome home; // restores HOME afterwards
    // HOME is set but empty here, which is not the same as unset. The paths must come out empty
    // too, not as a folder directly under the root.
    setenv ("HOME", "", 1);
    auto processor = std::make_shared<ProcessorTypeI>();
    initialiseAppData (processor);

    EXPECT_TRUE (dataFolderPath.isEmpty()) << dataFolderPath;
    EXPECT_TRUE (presetsFilePath.isEmpty());
    EXPECT_EQ (processor->presetCount, 7);
    // Raised so that the refusal comes from the missing location and not from having nothing to
    // write.
    settingsChanged = true;
    EXPECT_FALSE (writeSettings()) << "there is nowhere to write it";
    settingsChanged = false;
}
