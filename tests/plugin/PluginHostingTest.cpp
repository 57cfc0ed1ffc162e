// The built LV2 and VST3 bundles loaded through JUCE's own hosts, as a DAW
// loads them, and held to the engine's realtime chain run directly.
#include "AllocationCounter.h"
#include "engine/chain/InsertMasteringChain.h"
#include "engine/chain/RealtimeHost.h"
#include "engine/parameters/ControlValues.h"
#include "persistence/PresetText.h"
#include "support/AudioFixtures.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

namespace
{
struct Format
{
    friend void PrintTo (const Format& format, std::ostream* os) { *os << format.name; }

    const char* name;
    const char* bundle;
    // How a host names the plugin: LV2 hosts by its URI.
    const char* identifier;
    // JUCE 7.0.5's VST3 wrapper copies a channel mapping holding a
    // BigInteger once a block, which allocates: its code, not the plugin's,
    // whose processing is shown free of allocation through the LV2 wrapper.
    int wrapperAllocationsPerBlock;
};

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const Format& format, double rate, int blockSize)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    for (auto* candidate : formats.getFormats())
    {
        if (candidate->getName() != format.name)
            continue;
        // An LV2 host loads the bundles of the folders it searches.
        candidate->searchPathsForPlugins (juce::FileSearchPath (juce::File (format.bundle).getParentDirectory().getFullPathName()), false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        candidate->findAllTypesForFile (found, format.identifier);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        auto instance = formats.createPluginInstance (*found[0], rate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }
    return nullptr;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

int programNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (int index = 0; index < plugin.getNumPrograms(); ++index)
        if (plugin.getProgramName (index) == name)
            return index;
    ADD_FAILURE() << "no program named " << name;
    return 0;
}

// Music-like input: two tones and a beat, loud enough for the dynamics to act.
juce::AudioBuffer<float> fixture (double rate, float seconds)
{
    auto buffer = AudioFixtures::tone (2, (int) (rate * seconds), rate, 0.4f);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, buffer.getSample (c, i) * (i % (int) (rate / 4) < rate / 40 ? 1.5f : 0.6f));
    return buffer;
}

struct Run
{
    juce::AudioBuffer<float> output;
    std::size_t blocks = 0;
    std::size_t allocations = 0;
};

// The plugin run over `input` in blocks of the given sizes, in turn;
// `beforeBlock`, given, hears each block's number first, as a host's
// automation acts between blocks.
Run runPlugin (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input, const std::vector<int>& sizes,
               const std::function<void (std::size_t)>& beforeBlock = {})
{
    Run run { input };
    juce::MidiBuffer midi;
    const auto before = allocationCount();
    for (int start = 0; start < run.output.getNumSamples(); ++run.blocks)
    {
        if (beforeBlock)
            beforeBlock (run.blocks);
        const auto frames = std::min (sizes[run.blocks % sizes.size()], run.output.getNumSamples() - start);
        juce::AudioBuffer<float> block (run.output.getArrayOfWritePointers(), 2, start, frames);
        plugin.processBlock (block, midi);
        start += frames;
    }
    run.allocations = allocationCount() - before;
    return run;
}

// Lets parameter changes reach the plugin and its filters be designed,
// as a host does by running while a person turns a knob.
void settle (juce::AudioProcessor& plugin, int blockSize)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer midi;
    for (int k = 0; k < 50; ++k)
    {
        silence.clear();
        plugin.processBlock (silence, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
}

// The engine's insert chain in its realtime host, as the plugin runs it.
struct DirectInsert
{
    DirectInsert (const ParameterSet& values, double rate, int oversampling = 1)
    {
        auto chain = std::make_unique<InsertMasteringChain>();
        chain->prepare (values, 0.0f, rate, oversampling);
        latencyFrames = chain->latencyFrames();
        host.offer (std::move (chain), values);
    }

    RealtimeHost<InsertMasteringChain> host;
    int latencyFrames = 0;
};

// What the plugin does, run directly on the engine, over a part of `buffer`.
void masterDirectly (DirectInsert& engine, juce::AudioBuffer<float>& buffer, int start, int frames, const ParameterSet& values)
{
    engine.host.chainFor (values)->process (
        juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 2, start, frames).getArrayOfWritePointers(), 2, frames,
        values[MasteringParameter::ceiling], 0.0f, false);
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    float worst = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = from; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return worst;
}

// A parameter by name and its normalised value.
using Setting = std::pair<const char*, float>;

// The plugin's state once `settings` have reached it.
juce::MemoryBlock stateAfter (juce::AudioProcessor& plugin, const std::vector<Setting>& settings, int blockSize)
{
    for (const auto& [name, value] : settings)
        parameterNamed (plugin, name)->setValue (value);
    settle (plugin, blockSize);
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// A new instance given `state`, as a host reopening a project does.
std::unique_ptr<juce::AudioPluginInstance> reopenedWith (const Format& format, const juce::MemoryBlock& state, double rate, int blockSize)
{
    auto plugin = loadPlugin (format, rate, blockSize);
    if (plugin == nullptr)
        return nullptr;
    plugin->prepareToPlay (rate, blockSize);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    settle (*plugin, blockSize);
    return plugin;
}

class HostedPlugin : public ::testing::TestWithParam<Format> {};
}

TEST_P (HostedPlugin, MastersAsTheEngineChainAtEveryRateAndBlockSize)
{
    const auto& preset = factoryPresets()[2];
    auto values = controlParameters (preset);
    values[MasteringParameter::ceiling] = -1.0f;

    const struct
    {
        double rate;
        std::vector<int> sizes;
    } cases[] = { { 44100.0, { 512 } }, { 44100.0, { 1 } }, { 48000.0, { 100, 37, 513, 1, 256 } }, { 96000.0, { 64 } }, { 192000.0, { 4096, 3 } } };
    for (const auto& c : cases)
    {
        const auto biggest = *std::max_element (c.sizes.begin(), c.sizes.end());
        auto plugin = loadPlugin (GetParam(), c.rate, biggest);
        ASSERT_NE (plugin, nullptr) << GetParam().bundle;
        plugin->enableAllBuses();
        plugin->prepareToPlay (c.rate, std::max (biggest, 512));
        // A program first, then a parameter on top of it, as a person does.
        // Hosts may list the programs in an order of their own: it is chosen by name.
        plugin->setCurrentProgram (programNamed (*plugin, preset.name));
        settle (*plugin, 512);
        parameterNamed (*plugin, "CEILING")->setValue (5.0f / 6.0f); // -1 dB on -6..0
        settle (*plugin, 512);

        DirectInsert engine (values, c.rate);
        EXPECT_EQ (plugin->getLatencySamples(), engine.latencyFrames) << c.rate;

        const auto input = fixture (c.rate, c.sizes.front() == 1 ? 0.1f : 0.4f);
        const auto run = runPlugin (*plugin, input, c.sizes);
        const auto& hosted = run.output;
        auto direct = input;
        masterDirectly (engine, direct, 0, direct.getNumSamples(), values);

        EXPECT_LT (largestDifference (hosted, direct), 1.0e-6f) << c.rate << " Hz, blocks of " << c.sizes.front();
        EXPECT_GT (hosted.getMagnitude (0, input.getNumSamples()), 0.1f);
        EXPECT_LE (hosted.getMagnitude (0, input.getNumSamples()), juce::Decibels::decibelsToGain (-1.0f)) << "over the ceiling";
        EXPECT_LE (run.allocations, run.blocks * (std::size_t) GetParam().wrapperAllocationsPerBlock)
            << c.rate << " Hz, blocks of " << c.sizes.front();
        plugin->releaseResources();
    }
}

// OVERSAMPLING prepares the chain anew: the latency the host is told is the
// oversampled chain's, and the output is that chain's.
TEST_P (HostedPlugin, OversamplingIsSetWithItsLatencyReported)
{
    auto plugin = loadPlugin (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr) << GetParam().bundle;
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);
    auto* oversampling = parameterNamed (*plugin, "OVERSAMPLING");
    ASSERT_NE (oversampling, nullptr);
    const auto plainLatency = plugin->getLatencySamples();

    oversampling->setValue (1.0f); // 4x
    settle (*plugin, 512);
    const auto values = controlParameters (factoryPresets()[0]);
    DirectInsert engine (values, 48000.0, 4);
    EXPECT_EQ (plugin->getLatencySamples(), engine.latencyFrames);
    EXPECT_GT (plugin->getLatencySamples(), plainLatency);

    plugin->reset();
    const auto input = fixture (48000.0, 0.4f);
    const auto hosted = runPlugin (*plugin, input, { 512 }).output;
    auto direct = input;
    masterDirectly (engine, direct, 0, direct.getNumSamples(), values);
    EXPECT_LT (largestDifference (hosted, direct), 1.0e-6f);
    plugin->releaseResources();
}

// CEILING is a promise to the mix bus: hot settings and lone peaks far
// over it, at any rate and block size, and not one sample passes it.
TEST_P (HostedPlugin, NoSampleEverPassesTheCeiling)
{
    const struct
    {
        double rate;
        std::vector<int> sizes;
        float ceilingDb, inputGainDb, loudness;
    } cases[] = { { 44100.0, { 512 }, -0.3f, 12.0f, 1.0f },
                  { 48000.0, { 37, 1000, 1 }, -1.0f, 18.0f, 0.8f },
                  { 96000.0, { 64 }, -3.0f, 24.0f, 1.0f } };
    for (const auto& c : cases)
    {
        auto plugin = loadPlugin (GetParam(), c.rate, 1024);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (c.rate, 1024);
        parameterNamed (*plugin, "CEILING")->setValue ((c.ceilingDb + 6.0f) / 6.0f);
        parameterNamed (*plugin, "INPUT GAIN")->setValue ((c.inputGainDb + 24.0f) / 48.0f);
        parameterNamed (*plugin, "LOUDNESS")->setValue (c.loudness);
        settle (*plugin, 512);

        // Lone peaks far over everything else: the chain's own limiter lets
        // part of them through once its envelope has released.
        auto input = fixture (c.rate, 0.5f);
        for (int i = (int) (c.rate * 0.05); i < input.getNumSamples(); i += (int) (c.rate * 0.07))
            input.setSample (i % 2, i, 2.0f);
        const auto run = runPlugin (*plugin, input, c.sizes);
        const auto ceiling = juce::Decibels::decibelsToGain (c.ceilingDb) * (1.0f + 1.0e-6f);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_LE (run.output.getMagnitude (channel, 0, run.output.getNumSamples()), ceiling) << c.rate << " Hz, channel " << channel;
        EXPECT_GT (run.output.getMagnitude (0, run.output.getNumSamples()), 0.9f * ceiling) << "a case too tame to show anything";
    }
}

// A parameter change is heard from the block it arrives in, in an offline
// render as in realtime, and two renders of one session are the same.
TEST_P (HostedPlugin, AutomationLandsAtTheBlockItArrivesIn)
{
    constexpr int blockSize = 512, changeBlock = 40;
    auto values = controlParameters (factoryPresets().front());
    values[MasteringParameter::loudness] = 0.3f;
    const auto input = fixture (44100.0, 1.0f);

    const auto render = [&]
    {
        auto plugin = loadPlugin (GetParam(), 44100.0, blockSize);
        EXPECT_NE (plugin, nullptr);
        plugin->setNonRealtime (true);
        plugin->prepareToPlay (44100.0, blockSize);
        auto* loudness = parameterNamed (*plugin, "LOUDNESS");
        loudness->setValue (0.3f);
        settle (*plugin, blockSize);
        return runPlugin (*plugin, input, { blockSize }, [&] (std::size_t block)
                          {
                              if (block == changeBlock)
                                  loudness->setValue (0.9f);
                          })
            .output;
    };
    const auto first = render();
    const auto second = render();

    DirectInsert engine (values, 44100.0);
    auto direct = input;
    const auto changeFrame = changeBlock * blockSize;
    masterDirectly (engine, direct, 0, changeFrame, values);
    auto changed = values;
    changed[MasteringParameter::loudness] = 0.9f;
    masterDirectly (engine, direct, changeFrame, direct.getNumSamples() - changeFrame, changed);

    EXPECT_LT (largestDifference (first, direct), 1.0e-6f);
    EXPECT_EQ (largestDifference (first, second), 0.0f);
}

// Bypass switched while playing fades to the input, in line, and back to
// the mastered output: no silence, no audio left from an earlier bypass.
TEST_P (HostedPlugin, BypassFadesBothWaysWithoutSilenceOrStaleAudio)
{
    constexpr int blockSize = 512, fadeFrames = 221; // 5 ms
    const auto input = fixture (44100.0, 1.5f);
    const auto render = [&] (const std::vector<std::pair<int, bool>>& switches)
    {
        auto plugin = loadPlugin (GetParam(), 44100.0, blockSize);
        EXPECT_NE (plugin, nullptr);
        plugin->prepareToPlay (44100.0, blockSize);
        const auto run = runPlugin (*plugin, input, { blockSize }, [&] (std::size_t block)
                                    {
                                        for (const auto& [at, bypassed] : switches)
                                            if (at == (int) block)
                                                parameterNamed (*plugin, "Bypass")->setValue (bypassed ? 1.0f : 0.0f);
                                    });
        return std::pair { run.output, plugin->getLatencySamples() };
    };
    const auto [mastered, latency] = render ({});
    // Twice: a second bypass must not bring back what the first one held.
    const auto [switched, unused] = render ({ { 20, true }, { 50, false }, { 80, true }, { 100, false } });

    const auto delayedInput = [&] (int channel, int i) { return i < latency ? 0.0f : input.getSample (channel, i - latency); };
    for (const auto& [on, off] : { std::pair { 20, 50 }, std::pair { 80, 100 } })
    {
        float fromInput = 0.0f, fromMaster = 0.0f, outside = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = on * blockSize + fadeFrames; i < off * blockSize; ++i)
                fromInput = std::max (fromInput, std::abs (switched.getSample (channel, i) - delayedInput (channel, i)));
            for (int i = off * blockSize + fadeFrames; i < (off + 10) * blockSize; ++i)
                fromMaster = std::max (fromMaster, std::abs (switched.getSample (channel, i) - mastered.getSample (channel, i)));
            // While fading, every sample lies between the two it fades between.
            for (const auto start : { on * blockSize, off * blockSize })
                for (int i = start; i < start + fadeFrames; ++i)
                {
                    const auto a = mastered.getSample (channel, i), b = delayedInput (channel, i);
                    const auto y = switched.getSample (channel, i);
                    outside = std::max (outside, std::max (y - std::max (a, b), std::min (a, b) - y));
                }
        }
        EXPECT_EQ (fromInput, 0.0f) << "bypassed at block " << on;
        EXPECT_LT (fromMaster, 1.0e-6f) << "back at block " << off;
        EXPECT_LT (outside, 1.0e-6f) << "fading at block " << on << " or " << off;
    }
}

// Reopening a project, a host restores the state, then selects the program
// it came from again: the edits made after that program stay.
TEST_P (HostedPlugin, ARestoredStateOutlivesItsProgramChosenAgain)
{
    auto plugin = loadPlugin (GetParam(), 44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    const auto edm = programNamed (*plugin, "EDM");
    parameterNamed (*plugin, "LOUDNESS")->setValue (0.05f);
    settle (*plugin, 512);
    plugin->setCurrentProgram (edm);
    settle (*plugin, 512);
    const auto edmLoudness = parameterNamed (*plugin, "LOUDNESS")->getValue();
    EXPECT_GT (std::abs (edmLoudness - 0.05f), 0.05f) << "a first choice of a program sets its values";

    const std::vector<Setting> edits { { "LOUDNESS", 0.15f }, { "CEILING", 0.5f }, { "MONO BASS FREQ", 0.7f } };
    const auto state = stateAfter (*plugin, edits, 512);

    auto reopened = reopenedWith (GetParam(), state, 44100.0, 512);
    ASSERT_NE (reopened, nullptr);
    // An LV2 host selects a program by loading the preset's state: it is
    // the host that replaces the parameters there, by design.
    if (juce::String (GetParam().name) == "VST3")
    {
        EXPECT_EQ (reopened->getCurrentProgram(), edm);
        reopened->setCurrentProgram (edm);
        settle (*reopened, 512);
    }
    for (const auto& [name, value] : edits)
        EXPECT_NEAR (parameterNamed (*reopened, name)->getValue(), value, 1.0e-3f) << name;
}

// A host's own views show each parameter in its knob's units and range,
// and find the plugin among limiters, with its presets as the plugin's own.
TEST_P (HostedPlugin, DescribesItselfToHostsInItsKnobsUnits)
{
    auto plugin = loadPlugin (GetParam(), 44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    const struct
    {
        const char* name;
        float normalised;
        const char* text;
        const char* unit;
    } cases[] = { { "LOUDNESS", 0.5f, "4.0 dB", "dB" },       { "LOW FREQ CUT", 0.5f, "30 Hz", "Hz" },
                  { "CLARITY", 1.0f, "20 %", "%" },           { "LOUDNESS RELEASE", 0.25f, "10 ms", "ms" },
                  { "QUALITY", 0.75f, "High", "" },           { "CEILING", 0.95f, "-0.30 dB", "dB" },
                  { "MONO BASS FREQ", 0.5f, "100 Hz", "Hz" } };
    const auto vst3 = juce::String (GetParam().name) == "VST3";
    for (const auto& c : cases)
    {
        auto* parameter = parameterNamed (*plugin, c.name);
        ASSERT_NE (parameter, nullptr) << c.name;
        // An LV2 host formats values itself, from the units the bundle gives.
        if (vst3)
        {
            EXPECT_EQ (parameter->getText (c.normalised, 64), c.text) << c.name;
            EXPECT_EQ (parameter->getLabel(), c.unit) << c.name;
        }
    }
    if (vst3)
        return;

    const auto bundle = juce::File (GetParam().bundle);
    const auto description = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    const auto parameter = [&description] (const juce::String& id)
    { return description.fromFirstOccurrenceOf ("plug:" + id + "\n", false, false).upToFirstOccurrenceOf (" .\n", false, false); };
    EXPECT_TRUE (description.contains ("a lv2:Plugin , lv2:LimiterPlugin ;"));
    EXPECT_TRUE (parameter ("loudness").contains ("units:unit units:db"));
    EXPECT_TRUE (parameter ("loudness").contains ("lv2:maximum 8"));
    EXPECT_TRUE (parameter ("lowCutStereo").contains ("units:unit units:hz"));
    EXPECT_TRUE (parameter ("truePeak").contains ("rdfs:range atom:Bool"));
    EXPECT_TRUE (parameter ("quality").contains ("rdfs:label \"Best\""));
    EXPECT_FALSE (bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("state:state"));
    EXPECT_EQ (bundle.getChildFile ("presets.ttl").loadFileAsString().retainCharacters ("[").length(), (int) factoryPresets().size());
}

TEST_P (HostedPlugin, KeepsItsStateAndOffersTheFactoryPresets)
{
    auto plugin = loadPlugin (GetParam(), 48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    juce::StringArray programs;
    for (int index = 0; index < plugin->getNumPrograms(); ++index)
        programs.add (plugin->getProgramName (index));
    for (const auto& preset : factoryPresets())
        EXPECT_TRUE (programs.contains (preset.name)) << preset.name;
    EXPECT_EQ (programs.size(), (int) factoryPresets().size());

    // The editor opens at its size in the host's window.
    {
        const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1080);
        EXPECT_EQ (editor->getHeight(), 300);
    }

    plugin->prepareToPlay (48000.0, 256);
    const std::vector<Setting> changes { { "LOUDNESS", 0.9f }, { "TRUE PEAK", 1.0f }, { "INPUT GAIN", 0.625f }, { "QUALITY", 0.25f } };
    const auto state = stateAfter (*plugin, changes, 256);

    auto restored = reopenedWith (GetParam(), state, 48000.0, 256);
    ASSERT_NE (restored, nullptr);
    for (const auto& [name, value] : changes)
        EXPECT_NEAR (parameterNamed (*restored, name)->getValue(), value, 1.0e-3f) << name;
}

// Bypassed, the input comes out as it went in, late by the latency the host
// compensates, so switching bypass never shifts a track.
TEST_P (HostedPlugin, BypassKeepsTheInputInLine)
{
    auto plugin = loadPlugin (GetParam(), 44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    auto* bypass = parameterNamed (*plugin, "Bypass");
    ASSERT_NE (bypass, nullptr);
    bypass->setValue (1.0f);
    settle (*plugin, 512);

    const auto latency = plugin->getLatencySamples();
    auto input = fixture (44100.0, 0.2f);
    const auto run = runPlugin (*plugin, input, { 512 });
    float worst = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = latency; i < input.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (run.output.getSample (channel, i) - input.getSample (channel, i - latency)));
    EXPECT_LT (worst, 1.0e-6f);
}

namespace
{
// The plugin's own state text as JUCE stores it: a tag, the length, the XML.
juce::MemoryBlock pluginStateBytes (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out << xml;
    return out.getMemoryBlock();
}

// A host's state for the plugin carrying `inner` as the plugin's own
// state: the string an LV2 project holds, or the component state a VST3 one does.
juce::MemoryBlock hostStateCarrying (juce::AudioPluginInstance& plugin, const Format& format, const juce::String& inner)
{
    juce::MemoryBlock hostState;
    if (juce::String (format.name) == "VST3")
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (inner);
        juce::AudioProcessor::copyXmlToBinary (state, hostState);
        return hostState;
    }
    plugin.getStateInformation (hostState);
    const auto text = hostState.toString();
    const auto value = text.indexOf (text.indexOf (":StateString>"), "\"") + 1;
    const auto replaced = text.substring (0, value) + inner + text.substring (text.indexOf (value, "\""));
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() + 1 };
}
}

// A project file is outside input: whatever it holds, the host neither
// crashes nor hangs, and no parameter becomes anything but a number in its range.
TEST_P (HostedPlugin, AStateFromAProjectNeverCrashesHangsOrGivesNaN)
{
    std::string manyAttributes = "<VelmoraPluginState";
    for (int i = 0; i < 300000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"1\"";
    manyAttributes += "/>";
    const auto base64 = [] (const juce::String& xml) { return pluginStateBytes (xml).toBase64Encoding(); };
    const auto lv2 = juce::String (GetParam().name) == "LV2";
    const struct
    {
        const char* what;
        juce::String inner;
        bool keepsDefaults; // else LOUDNESS is 0.9, as the state says
    } cases[] = {
        { "50,000 nested elements", base64 ("<VelmoraPluginState>" + juce::String ("<a>").repeatedString ("<a>", 50000) + "</VelmoraPluginState>"), true },
        { "300,000 attributes", base64 (juce::String (manyAttributes)), true },
        { "values that are no numbers or out of range",
          base64 ("<VelmoraPluginState><PARAM id=\"loudness\" value=\"0.9\"/><PARAM id=\"inputGain\" value=\"nan\"/>"
                  "<PARAM id=\"ceiling\" value=\"inf\"/><PARAM id=\"compression\" value=\"1e9\"/><PARAM id=\"clarity\" value=\"0.5x\"/></VelmoraPluginState>"),
          false },
        // JUCE's base64 form starts with the length; a negative one asked for all of memory.
        { "a negative length", lv2 ? "-5.AAAA" : base64 ("<VelmoraPluginState"), true },
    };
    for (const auto& c : cases)
    {
        auto plugin = loadPlugin (GetParam(), 44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (44100.0, 512);
        const auto state = hostStateCarrying (*plugin, GetParam(), c.inner);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        settle (*plugin, 512);

        // LOUDNESS runs from 0 to 1, so its stored value is its host value.
        const auto fresh = loadPlugin (GetParam(), 44100.0, 512);
        for (auto* parameter : plugin->getParameters())
        {
            const auto name = parameter->getName (64);
            const auto expected = name == "LOUDNESS" && ! c.keepsDefaults ? 0.9f : parameterNamed (*fresh, name)->getValue();
            EXPECT_NEAR (parameter->getValue(), expected, 1.0e-3f) << c.what << ": " << name;
        }

        const auto run = runPlugin (*plugin, fixture (44100.0, 0.5f), { 512 });
        auto finite = true;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < run.output.getNumSamples(); ++i)
                finite = finite && std::isfinite (run.output.getSample (channel, i));
        EXPECT_TRUE (finite) << c.what;
        EXPECT_GT (run.output.getMagnitude (0, run.output.getNumSamples()), 0.1f) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin,
                          ::testing::Values (Format { "LV2", VELMORA_LV2_BUNDLE, "https://orvane.com/velmora/plugin", 0 },
                                            Format { "VST3", VELMORA_VST3_BUNDLE, VELMORA_VST3_BUNDLE, 1 }));
