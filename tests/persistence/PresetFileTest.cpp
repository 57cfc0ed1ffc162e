/*
 * Drives the presets file the way a running program does and checks both the text on disk and the
 * list in memory. Starting up creates or loads the file, adding and erasing rewrite it, and a load
 * into a second processor shows what the next start would find. The path globals filled by
 * initialiseAppData tie these steps together, so a temporary home has to be in place before it
 * runs. Much of the checking concerns refusal: a file that cannot be read or written must stay as
 * it was, and the list must not show a preset the file lacks.
 */
#include "engine/parameters/MasteringParameters.h"
#include "engine/parameters/PresetParameters.h"
#include "engine/processor/ProcessorTypeI.h"
#include "persistence/AppData.h"
#include "persistence/PresetStore.h"
#include "persistence/PresetText.h"
#include "support/AudioFixtures.h"
#include "support/CapturedDiagnostics.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// A preset as SAVE stores it: the controls' values under a name.
Preset fromControls (const juce::String& name)
{
    // The values are those the controls hold at this moment, so a test that cares about them calls
    // writeMasteringParameters first.
    return presetFromParameters (name, savedPresetVersion, readMasteringParameters());
}

// Members are built in declaration order and before the constructor body, so messages are already
// captured and the temporary home is set up when initialiseAppData runs.
class PresetFile : public ::testing::Test
{
protected:
    PresetFile() { initialiseAppData (processor); }

    juce::File presetsFile() const { return juce::File (presetsFilePath); }

    // Loads from disk into a processor of its own and leaves the fixture's one alone. A preset
    // that reached the list in memory but not the file is missing from this result.
    std::shared_ptr<ProcessorTypeI> reloaded() const
    {
        auto fresh = std::make_shared<ProcessorTypeI>();
        loadPresets (*fresh);
        return fresh;
    }

    CapturedDiagnostics diagnostics;
    TemporaryHome home;
    std::shared_ptr<ProcessorTypeI> processor = std::make_shared<ProcessorTypeI>();
};
}

TEST_F (PresetFile, FirstStartWritesTheFactorySetOnOneLine)
{
    EXPECT_EQ (dataFolderPath, home.path().getFullPathName() + "/.config/Orvane/Velmora/");
    ASSERT_TRUE (presetsFile().existsAsFile());

    const auto text = presetsFile().loadFileAsString();
    // This alone would still pass if the expected text and the written file changed together; the
    // literal text below pins the format itself.
    EXPECT_EQ (text, factoryPresetText());
    EXPECT_TRUE (text.startsWith (
        "<xml><presets><preset><name>Mastering Quick Win</name><version>1.0.0</version><protected>true</protected>"
        "<data><lowCut>0.5</lowCut><lowGain>0.73</lowGain><bodyGain>0.4</bodyGain><clarity>0.5</clarity>"
        "<brightness>0.67</brightness><loudness>0.5</loudness><compression>0.1</compression><quality>0.8</quality>"
        "<lowCutStereo>0.85</lowCutStereo><loudnessRelease>0.5</loudnessRelease><ceiling>-0.3</ceiling>"
        "<truePeak>0</truePeak></data></preset><preset><name>Vintage 70s</name>"));
    EXPECT_TRUE (text.endsWith ("<truePeak>0</truePeak></data></preset></presets></xml>"));
    EXPECT_FALSE (text.containsChar ('\n'));

    // The count is kept apart from the vector, so both are checked, and with ASSERT, because the
    // loop and presets[6] index up to 6.
    ASSERT_EQ (processor->presetCount, 7);
    ASSERT_EQ (processor->presets.size(), 7u);
    const char* names[] = { "Mastering Quick Win", "Vintage 70s", "Vintage 80s", "Indie", "EDM",
                            "Balanced Live / DJ Set", "Orvane Favourite" };
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (processor->presets[i].name, names[i]);
        EXPECT_TRUE (processor->presets[i].isProtected);
    }
    const auto& favourite = processor->presets[6];
    EXPECT_EQ (favourite.version, "2.0.0");
    EXPECT_FLOAT_EQ (favourite.compression, 0.835f);
    EXPECT_FLOAT_EQ (favourite.ceiling, -0.3f);
    EXPECT_FALSE (favourite.truePeak);
}

TEST_F (PresetFile, AddedPresetRewritesOnePresetPerLineAndRoundTrips)
{
    // Holds the five characters XML reserves, plus text outside ASCII. The plain letter e is
    // spelled \x65 because a hex escape takes every hex digit that follows: \x9fe would be read as
    // one number too large for a char.
    const juce::String awkward = juce::CharPointer_UTF8 ("Mix <final> & \"loud\" 'n' Gr\xc3\xbc\xc3\x9f\x65 \xe2\x99\xaa");
    // The values stand in the order the data elements are written, lowCut first and truePeak last.
    // No two are equal, so two swapped fields would show in the text or after the reload.
    ParameterSet values { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.75f, 0.9f, 0.25f, -1.5f, 1.0f };
    writeMasteringParameters (values);

    // The factory presets fill indices 0 to 6, so the first added one gets 7.
    EXPECT_EQ (addPreset (*processor, fromControls (awkward)).index, 7);
    // Comparing the whole vector also shows that the first start, captured from its beginning,
    // reported nothing.
    EXPECT_EQ (diagnostics.lines, (std::vector<std::string> { "Saving preset name : " + awkward.toStdString() }));
    EXPECT_EQ (processor->presetCount, 8);

    juce::StringArray lines;
    lines.addLines (presetsFile().loadFileAsString());
    ASSERT_EQ (lines.size(), 12);
    EXPECT_EQ (lines[0], "<xml>");
    EXPECT_EQ (lines[1], "<presets>");
    EXPECT_EQ (lines[2], presetElement (factoryPresets()[0]));
    EXPECT_EQ (lines[9],
               juce::String (juce::CharPointer_UTF8 ("<preset><name>Mix &lt;final&gt; &amp; &quot;loud&quot; &apos;n&apos; Gr\xc3\xbc\xc3\x9f\x65 \xe2\x99\xaa</name>"))
                   + "<version>2.1.1</version><protected>false</protected><data><lowCut>0.1</lowCut><lowGain>0.2</lowGain>"
                     "<bodyGain>0.3</bodyGain><clarity>0.4</clarity><brightness>0.5</brightness><loudness>0.6</loudness>"
                     "<compression>0.7</compression><quality>0.75</quality><lowCutStereo>0.9</lowCutStereo>"
                     "<loudnessRelease>0.25</loudnessRelease><ceiling>-1.5</ceiling><truePeak>1</truePeak></data></preset>");
    EXPECT_EQ (lines[10], "</presets>");
    EXPECT_EQ (lines[11], "</xml>");
    EXPECT_FALSE (presetsFile().loadFileAsString().endsWithChar ('\n'));

    const auto again = reloaded();
    ASSERT_EQ (again->presetCount, 8);
    const auto& preset = again->presets[7];
    EXPECT_EQ (preset.name, awkward);
    EXPECT_FALSE (preset.isProtected);
    // Exact equality is fair here: these numbers have at most two significant digits, so writing
    // them with six loses nothing.
    EXPECT_EQ (presetParameters (preset), values);
}

TEST (PresetNumbers, GeneralNotationWithSixSignificantDigits)
{
    // Six digits hide the float's own error: 0.73f is not exactly 0.73, yet gives "0.73", while
    // 0.123456789f is rounded to "0.123457". Small values switch to an exponent, so 0.001 stays
    // plain but 0.00001 becomes "1e-05".
    const std::pair<float, const char*> cases[] = {
        { 0.5f, "0.5" }, { 0.73f, "0.73" }, { -0.3f, "-0.3" }, { 1.0f, "1" }, { 0.001f, "0.001" },
        { 0.755f, "0.755" }, { 0.0f, "0" }, { -6.0f, "-6" }, { 0.123456789f, "0.123457" }, { 0.00001f, "1e-05" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (formatPresetNumber (value), text) << value;
}

TEST_F (PresetFile, OlderPresetsWithoutCeilingOrTruePeakGetTheirDefaults)
{
    // Replaced after the fixture has started, so a new load is needed to see it. Besides the
    // missing fields it holds an unknown element inside data and another, with an attribute, after
    // it; neither may stop the preset from loading.
    ASSERT_TRUE (presetsFile().replaceWithText (
        "<xml><presets><preset><name>Old</name><version>0.9</version><protected>false</protected>"
        "<data><lowCut>0.2</lowCut><loudness>0.8</loudness><extra>5</extra></data><colour hue=\"3\">red</colour></preset>"
        "</presets></xml>"));

    const auto again = reloaded();
    ASSERT_EQ (again->presetCount, 1);
    const auto& preset = again->presets[0];
    EXPECT_EQ (preset.name, "Old");
    EXPECT_FLOAT_EQ (preset.lowCut, 0.2f);
    EXPECT_FLOAT_EQ (preset.loudness, 0.8f);
    // A missing ordinary value becomes 0, but a missing ceiling becomes -0.33, which is also not
    // the -0.3 of the factory presets.
    EXPECT_FLOAT_EQ (preset.lowGain, 0.0f);
    EXPECT_FLOAT_EQ (preset.ceiling, -0.33f);
    EXPECT_FALSE (preset.truePeak);
}

TEST_F (PresetFile, ValuesOutsideTheirRangeAreBroughtInWithAWarning)
{
    // One value that is no number, two above their range and one below it, each in a different
    // field.
    ASSERT_TRUE (presetsFile().replaceWithText (
        "<xml><presets><preset><name>Broken</name><version>2.1.1</version><protected>false</protected>"
        "<data><lowCut>nan</lowCut><loudness>7</loudness><ceiling>3</ceiling><quality>-2.5</quality></data></preset>"
        "</presets></xml>"));

    const auto again = reloaded();
    ASSERT_EQ (again->presetCount, 1);
    const auto& preset = again->presets[0];
    EXPECT_EQ (preset.lowCut, 0.0f) << "not a number: the low end";
    // A clamped value is the end of its range itself, so it can be compared exactly: 7 becomes 1,
    // a ceiling of 3 becomes 0 and a quality of -2.5 becomes 0.
    EXPECT_EQ (preset.loudness, 1.0f);
    EXPECT_EQ (preset.ceiling, 0.0f);
    EXPECT_EQ (preset.quality, 0.0f);
    EXPECT_EQ (diagnostics.lines.size(), 4u);
    // Index 1 because the warning for lowCut comes first. The message names the preset, the value
    // found, its range and the value used instead.
    EXPECT_EQ (diagnostics.lines[1], "warning: preset 'Broken': loudness 7 is outside 0..1; using 1");
}

TEST_F (PresetFile, UnreadableFilesGiveAnEmptyListAWarningAndAreNeverWrittenOver)
{
    // Each level takes 3 + 4 bytes, so 100,000 levels make 700,000 bytes. That stays below 1 MB,
    // so the file is refused for its depth and not for its size.
    const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);
    // Pairs the file's bytes with a part of the expected warning. The bytes are a std::string
    // because one case holds a NUL: built from a bare literal it would end there, so its length of
    // 22 is given.
    const std::pair<std::string, const char*> cases[] = {
        { "", "not well-formed" },
        { "not xml at all", "not well-formed" },
        { "<xml><presets><preset>", "not well-formed" },
        { "<xml><other/></xml>", "no presets element" },
        { "<presets/>", "no presets element" },
        { "<xml><presets>" + deep.toStdString() + "</presets></xml>", "nest deeper than 64 levels" },
        { "<xml><presets>" + std::string (2 << 20, ' ') + "</presets></xml>", "larger than 1 MB" },
        // Found by fuzzing: malformed UTF-8 made the XML parser read past the text's end.
        { "<xml><presets><preset><name>Mas</na\xff\xff\xff", "not UTF-8 text" },
        // Found by fuzzing: after a NUL, malformed UTF-8 went unchecked.
        { std::string ("<xml><presets>&#x\0&#\xff<", 22), "not UTF-8 text" },
        // Found by fuzzing: an entity left open at the end made the parser read past it.
        { "<xml><presets>&#x", "starts no entity" },
        // Found by fuzzing: processing instructions after the document opens hung the parser.
        { "<xml>\r\x08\rRe<xm\xc4\x9c<?xm>><!-->-->\r<!--!--?>---->\r<!--!--><xmh><xmlxm-->\r<\xc4\x9c<xmh", "processing instruction" },
    };
    for (const auto& [bytes, problem] : cases)
    {
        // Writing no data would delete the file instead.
        ASSERT_TRUE (bytes.empty() ? presetsFile().replaceWithText ("") : presetsFile().replaceWithData (bytes.data(), bytes.size()));
        // Drops the messages of the previous round, so that the count of one below belongs to this
        // load.
        diagnostics.lines.clear();

        const auto again = reloaded();
        EXPECT_EQ (again->presetCount, 0) << problem;
        EXPECT_TRUE (again->presets.empty()) << problem;
        ASSERT_EQ (diagnostics.lines.size(), 1u);
        // With a start position of 0, rfind can match at the very beginning or not at all, which
        // makes this a test for a prefix.
        EXPECT_EQ (diagnostics.lines[0].rfind ("warning: the presets file " + presetsFilePath.toStdString() + " cannot be read: ", 0), 0u);
        EXPECT_NE (diagnostics.lines[0].find (problem), std::string::npos) << diagnostics.lines[0];

        // The failed load left an empty list. Saving it with one new preset would wipe out
        // whatever the file still holds, so the save must be refused and the list must stay empty.
        const auto saved = addPreset (*again, fromControls ("Would replace them all"));
        EXPECT_FALSE (saved.stored);
        EXPECT_TRUE (saved.problem.contains ("could not be read")) << saved.problem;
        EXPECT_EQ (again->presetCount, 0);
        // Compared as raw bytes, since a text string would end at the NUL and need not keep
        // malformed UTF-8 as it was.
        juce::MemoryBlock kept;
        presetsFile().loadFileAsData (kept);
        EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), bytes) << problem;
    }
}

TEST_F (PresetFile, ErasingRemovesOnlyUnprotectedPresets)
{
    addPreset (*processor, fromControls ("Mine"));
    addPreset (*processor, fromControls ("Also mine"));

    // Index 0 is a protected factory preset and 99 lies past the end; both are refused. Index 7 is
    // "Mine", and erasing it moves "Also mine" from 8 to 7.
    EXPECT_FALSE (erasePreset (*processor, 0).stored);
    EXPECT_FALSE (erasePreset (*processor, 99).stored);
    EXPECT_TRUE (erasePreset (*processor, 7).stored);

    EXPECT_EQ (processor->presetCount, 8);
    EXPECT_EQ (processor->presets[7].name, "Also mine");
    const auto again = reloaded();
    ASSERT_EQ (again->presetCount, 8);
    EXPECT_EQ (again->presets[0].name, "Mastering Quick Win");
    EXPECT_EQ (again->presets[7].name, "Also mine");
}

TEST_F (PresetFile, TwoRunningInstancesKeepEachOthersPresets)
{
    // Loaded before anything is added, so it starts with the seven factory presets and knows
    // nothing of what the first instance saves next.
    const auto other = reloaded();
    ASSERT_TRUE (addPreset (*processor, fromControls ("FromA")).stored);
    // The file already holds FromA at 7, which this instance has not loaded. Its save must take
    // that in and put FromB at 8, not write its own seven plus one.
    ASSERT_TRUE (addPreset (*other, fromControls ("FromB")).stored);
    ASSERT_TRUE (addPreset (*processor, fromControls ("AlsoFromA")).stored);
    ASSERT_TRUE (erasePreset (*other, 7).stored) << "FromA, found where the other instance put it";

    // Both the list in memory and the file are checked: the erasing instance must also have picked
    // up AlsoFromA, which the first one saved in between. Ten presets less one leave 9.
    for (const auto& list : { other, reloaded() })
    {
        ASSERT_EQ (list->presetCount, 9);
        EXPECT_EQ (list->presets[7].name, "FromB");
        EXPECT_EQ (list->presets[8].name, "AlsoFromA");
    }
}

TEST_F (PresetFile, AFailedWriteKeepsTheOldFileAndTheListAndSaysWhy)
{
    const auto before = presetsFile().loadFileAsString();
    {
        // A hundred bytes are far fewer than the factory set needs. The limit ends with this
        // block, so the checks and the second save below run without it.
        FileSizeLimit fullDisk (100);
        const auto saved = addPreset (*processor, fromControls ("Unsaved"));
        EXPECT_FALSE (saved.stored);
        EXPECT_TRUE (saved.problem.contains ("cannot be written: the file would be larger")) << saved.problem;
    }

    EXPECT_EQ (presetsFile().loadFileAsString(), before);
    // The list must not run ahead of the file: a preset that was not stored is not shown either.
    EXPECT_EQ (processor->presetCount, 7);
    EXPECT_EQ (presetsFile().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(), 1)
        << "no temporary file is left behind";

    // The failure must not leave the processor refusing later saves.
    EXPECT_TRUE (addPreset (*processor, fromControls ("Saved")).stored);
    EXPECT_EQ (reloaded()->presets.back().name, "Saved");
}

TEST_F (PresetFile, ALinkedFileStaysALinkAndABrokenLinkIsLeftAlone)
{
    AudioFixtures::ScratchFolder synced;
    const auto target = synced.file ("presets.2.xml");
    ASSERT_TRUE (presetsFile().moveFileTo (target));
    // The link is created at the argument's path and points to target, so the presets path now
    // leads to the moved file.
    ASSERT_TRUE (target.createSymbolicLink (presetsFile(), true));
    ASSERT_TRUE (addPreset (*reloaded(), fromControls ("Synced")).stored);
    // Putting a new file in the link's place would also store the preset, but it would cut the
    // connection and leave the target with the old list.
    EXPECT_TRUE (presetsFile().isSymbolicLink());
    EXPECT_TRUE (target.loadFileAsString().contains ("<name>Synced</name>"));

    // The synced folder not mounted yet: its presets must not be replaced.
    ASSERT_TRUE (target.deleteFile());
    diagnostics.lines.clear();
    const auto unmounted = reloaded();
    // The target held eight presets before it was deleted, so 7 means the factory set and not a
    // remembered list.
    EXPECT_EQ (unmounted->presetCount, 7) << "the factory set serves from memory";
    ASSERT_EQ (diagnostics.lines.size(), 1u);
    EXPECT_NE (diagnostics.lines[0].find ("a link to a file that does not exist"), std::string::npos) << diagnostics.lines[0];
    EXPECT_FALSE (addPreset (*unmounted, fromControls ("Lost")).stored);
    // The refused save has neither replaced the link with a file nor created a new target behind
    // it.
    EXPECT_TRUE (presetsFile().isSymbolicLink());
    EXPECT_FALSE (target.exists());
}

TEST (DataFolder, UnusableFolderStillGivesTheFactoryPresets)
{
    // Set up by hand instead of through the fixture, whose constructor would create the data
    // folder before the obstacle could be put there.
    CapturedDiagnostics diagnostics;
    TemporaryHome home;
    // A plain file where the data folder should be: nothing can be created there.
    ASSERT_TRUE (home.path().getChildFile (".config/Orvane").createDirectory());
    ASSERT_TRUE (home.path().getChildFile (".config/Orvane/Velmora").replaceWithText ("in the way"));

    auto processor = std::make_shared<ProcessorTypeI>();
    EXPECT_TRUE (initialiseAppData (processor));
    EXPECT_EQ (processor->presetCount, 7);
    EXPECT_EQ (fftRenderEngine, "gpu");

    // Without this flag writeSettings would return false for having nothing to write, and the
    // unusable folder would go untested.
    settingsChanged = true;
    EXPECT_FALSE (writeSettings());
    settingsChanged = false;
    const auto saved = addPreset (*processor, fromControls ("Cannot be kept"));
    EXPECT_FALSE (saved.stored);
    EXPECT_TRUE (saved.problem.contains ("its folder does not exist")) << saved.problem;
    EXPECT_EQ (processor->presetCount, 7) << "the list shows what the file would hold";
}

// Found by fuzzing: a name with a carriage return came back with a line feed.
TEST (PresetText, NamesWithControlCharactersComeBackAsTheyWere)
{
    auto presets = factoryPresets();
    presets.resize (1);
    // An XML parser turns a raw carriage return into a line feed, so this name survives only if
    // the writer escapes it.
    presets[0].name = "two\rlines\nand\ta tab";
    juce::String problem;
    const auto again = parsePresetList (presetListText (presets), problem);
    ASSERT_TRUE (again.has_value()) << problem;
    EXPECT_EQ (again->at (0).name, presets[0].name);
}
