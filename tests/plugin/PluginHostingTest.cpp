// The built LV2 and VST3 bundles loaded through JUCE's own hosts, as a DAW
// loads them, and held to the engine's realtime chain run directly.
#include "AllocationCounter.h"
#include "engine/chain/RealtimeMasteringChain.h"
#include "engine/parameters/ControlValues.h"
#include "persistence/PresetText.h"
#include "support/AudioFixtures.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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

// The plugin run over `input` in blocks of the given sizes, in turn.
Run runPlugin (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input, const std::vector<int>& sizes)
{
    Run run { input };
    juce::MidiBuffer midi;
    const auto before = allocationCount();
    for (int start = 0; start < run.output.getNumSamples(); ++run.blocks)
    {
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

        RealtimeMasteringChain chain;
        chain.prepare (values, c.rate);
        EXPECT_EQ (plugin->getLatencySamples(), chain.latencyFrames()) << c.rate;

        const auto input = fixture (c.rate, c.sizes.front() == 1 ? 0.1f : 0.4f);
        const auto run = runPlugin (*plugin, input, c.sizes);
        const auto& hosted = run.output;
        auto direct = input;
        chain.process (direct.getArrayOfWritePointers(), 2, direct.getNumSamples(), std::numeric_limits<float>::max(), 1.0f);
        direct.applyGain (juce::Decibels::decibelsToGain (-1.0f));

        float worst = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (hosted.getSample (channel, i) - direct.getSample (channel, i)));
        EXPECT_LT (worst, 1.0e-6f) << c.rate << " Hz, blocks of " << c.sizes.front();
        EXPECT_GT (hosted.getMagnitude (0, input.getNumSamples()), 0.1f);
        EXPECT_LE (hosted.getMagnitude (0, input.getNumSamples()), juce::Decibels::decibelsToGain (-1.0f)) << "over the ceiling";
        EXPECT_LE (run.allocations, run.blocks * (std::size_t) GetParam().wrapperAllocationsPerBlock)
            << c.rate << " Hz, blocks of " << c.sizes.front();
        plugin->releaseResources();
    }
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
        EXPECT_EQ (editor->getWidth(), 880);
        EXPECT_EQ (editor->getHeight(), 300);
    }

    plugin->prepareToPlay (48000.0, 256);
    const std::pair<const char*, float> changes[] = { { "LOUDNESS", 0.9f }, { "TRUE PEAK", 1.0f }, { "INPUT GAIN", 0.625f }, { "QUALITY", 0.25f } };
    for (const auto& [name, value] : changes)
        parameterNamed (*plugin, name)->setValue (value);
    settle (*plugin, 256);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    auto restored = loadPlugin (GetParam(), 48000.0, 256);
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (48000.0, 256);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    settle (*restored, 256);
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
