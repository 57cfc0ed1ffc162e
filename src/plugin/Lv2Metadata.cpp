/*
 * Completes the text files of an LV2 bundle by editing them as plain strings. The manifest goes
 * first, because the preset states cut out of it become presets.ttl; then dsp.ttl gains the
 * limiter class, the parameter units and a Boolean true-peak range. The edits match exact tabs and
 * line ends, and text that does not match stays as it is.
 */
#include "Lv2Metadata.h"

#include "PluginParameters.h"

namespace
{
// An empty result means the unit has no LV2 term here, and describedPlugin then adds no line.
juce::String lv2UnitOf (const juce::String& unit)
{
    if (unit == "dB")
        return "units:db";
    if (unit == "Hz")
        return "units:hz";
    if (unit == "ms")
        return "units:ms";
    return unit == "%" ? "units:pc" : juce::String();
}

// Adds `line` to the description of the parameter `id`, after its type.
void describeParameter (juce::String& ttl, const juce::String& id, const juce::String& line)
{
    const auto opening = "plug:" + id + "\n\ta lv2:Parameter ;\n";
    const auto at = ttl.indexOf (opening);
    if (at >= 0)
        ttl = ttl.replaceSection (at + opening.length(), 0, "\t" + line + " ;\n");
}

juce::String describedPlugin (juce::String ttl)
{
    ttl = ttl.replace ("\ta lv2:Plugin ;\n", "\ta lv2:Plugin , lv2:LimiterPlugin ;\n");
    describeParameter (ttl, PluginParameters::inputGainId, "units:unit units:db");
    for (int index = 0; index < masteringParameterCount; ++index)
        if (const auto unit = lv2UnitOf (PluginParameters::unitOf (index)); unit.isNotEmpty())
            describeParameter (ttl, PluginParameters::idOf (index), "units:unit " + unit);

    const auto truePeak = ttl.indexOf ("plug:" + PluginParameters::idOf (MasteringParameter::truePeak) + "\n");
    // Searching from the parameter's own subject keeps an earlier parameter's float range from
    // being the one changed.
    const auto range = ttl.indexOf (truePeak, "rdfs:range atom:Float");
    if (truePeak >= 0 && range >= 0)
        ttl = ttl.replaceSection (range, juce::String ("rdfs:range atom:Float").length(), "rdfs:range atom:Bool");
    return ttl;
}

// The manifest with each preset's state moved out, and the file that holds them.
std::pair<juce::String, juce::String> presetsApart (const juce::String& manifest)
{
    juce::String names, states = "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";
    int from = 0;
    for (auto state = manifest.indexOf ("\tstate:state ["); state >= 0; state = manifest.indexOf (from, "\tstate:state ["))
    {
        // The + 1 steps over the line feed to the '<'; with no match, -1 + 1 gives 0, the start of
        // the text.
        const auto subjectStart = manifest.substring (0, state).lastIndexOf ("\n<") + 1;
        const auto subject = manifest.substring (subjectStart, manifest.indexOf (subjectStart, ">") + 1);
        // The end mark is four characters long, so end lands just past it. It also closes the
        // subject's statement, which is why the seeAlso line put in its place ends with a full
        // stop.
        const auto end = manifest.indexOf (state, "] .\n") + 4;
        names << manifest.substring (from, state) << "\trdfs:seeAlso <presets.ttl> .\n";
        states << subject << "\n" << manifest.substring (state, end) << "\n";
        from = end;
    }
    names << manifest.substring (from);
    return { names, states };
}

// A missing file fails before change is called.
bool rewrite (const juce::File& file, const std::function<juce::String (const juce::String&)>& change)
{
    return file.existsAsFile() && file.replaceWithText (change (file.loadFileAsString()), false, false, "\n");
}
}

bool completeLv2Bundle (const juce::File& bundle)
{
    juce::String presets;
    const auto manifestDone = rewrite (bundle.getChildFile ("manifest.ttl"), [&presets] (const juce::String& manifest)
    {
        auto [names, states] = presetsApart (manifest);
        presets = states;
        return names;
    });
    // Each step runs only if the one before it succeeded. The manifest must still hold its states:
    // on a second run none are found, and presets.ttl would be left with the prefixes alone.
    return manifestDone && bundle.getChildFile ("presets.ttl").replaceWithText (presets, false, false, "\n")
           && rewrite (bundle.getChildFile ("dsp.ttl"), describedPlugin);
}
