/*
 * Turns presets into XML text and back. The stored list and the factory set are both written
 * through presetElement, and parsePresetList reads either one through readPreset. Both directions
 * take their tags from presetValueFields, so a change to that table changes the file's text. The
 * true-peak switch is not in the table and is handled separately at each step.
 */
#include "PresetText.h"

#include "XmlReading.h"

#include <array>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
// Values in field order, the true-peak switch last.
Preset factoryPreset (const char* name, const char* version, const std::array<float, std::size (presetValueFields) + 1>& values)
{
    Preset preset;
    preset.name = name;
    preset.version = version;
    preset.isProtected = true;
    // The loop leaves index at 11, just past the eleven numeric values, where the switch sits. A
    // row that is too short is filled with zeros without an error, so a new field needs its value
    // at the matching position in each factory row.
    size_t index = 0;
    for (const auto& named : presetValueFields)
        preset.*named.field = values[index++];
    preset.truePeak = values[index] > 0.5f;
    return preset;
}

// An absent child and an empty one both give an empty string; readPreset checks for the child
// itself where the difference matters.
juce::String textOfChild (const juce::XmlElement& parent, const char* tag)
{
    const auto* child = parent.getChildByName (tag);
    return child != nullptr ? child->getAllSubText() : juce::String();
}

float valueOfChild (const juce::XmlElement& parent, const char* tag)
{
    return (float) textOfChild (parent, tag).getDoubleValue();
}

Preset readPreset (const juce::XmlElement& element)
{
    Preset preset;
    preset.name = textOfChild (element, "name");
    preset.version = textOfChild (element, "version");
    // Only the exact text "true" protects; a missing element leaves the preset unprotected.
    preset.isProtected = textOfChild (element, "protected") == "true";

    if (const auto* data = element.getChildByName ("data"))
    {
        // A missing value keeps its default, which older files rely on for the ceiling.
        for (const auto& named : presetValueFields)
            if (data->getChildByName (named.tag()) != nullptr)
                preset.*named.field = valueOfChild (*data, named.tag());

        if (data->getChildByName ("truePeak") != nullptr)
            preset.truePeak = valueOfChild (*data, "truePeak") > 0.5f;
    }
    return preset;
}
}

juce::String formatPresetNumber (float value)
{
    std::ostringstream text;
    // The classic locale keeps the decimal sign a point, whatever the program's locale. Six digits
    // hide the float's rounding: 0.73f widens to about 0.73000002 and prints as 0.73.
    text.imbue (std::locale::classic());
    text << std::setprecision (6) << (double) value;
    return text.str();
}

// erasePreset finds a preset in the file by comparing this text, so it must come out the same
// after a preset is written and read back.
juce::String presetElement (const Preset& preset)
{
    juce::String text;
    text << "<preset><name>" << escapeXmlText (preset.name) << "</name>"
         << "<version>" << escapeXmlText (preset.version) << "</version>"
         << "<protected>" << (preset.isProtected ? "true" : "false") << "</protected><data>";

    for (const auto& named : presetValueFields)
        text << "<" << named.tag() << ">" << formatPresetNumber (preset.*named.field) << "</" << named.tag() << ">";

    text << "<truePeak>" << (preset.truePeak ? "1" : "0") << "</truePeak></data></preset>";
    return text;
}

juce::String presetListText (const std::vector<Preset>& presets)
{
    juce::String text ("<xml>\n<presets>");
    for (const auto& preset : presets)
        text << "\n" << presetElement (preset);
    text << "\n</presets>\n</xml>";
    return text;
}

const std::vector<Preset>& factoryPresets()
{
    static const std::vector<Preset> presets {
        factoryPreset ("Mastering Quick Win", "1.0.0", { 0.5f, 0.73f, 0.4f, 0.5f, 0.67f, 0.5f, 0.1f, 0.8f, 0.85f, 0.5f, -0.3f, 0.0f }),
        factoryPreset ("Vintage 70s", "1.0.0", { 0.5f, 0.2f, 0.4f, 0.5f, 0.35f, 0.25f, 0.5f, 0.8f, 0.5f, 0.5f, -0.3f, 0.0f }),
        factoryPreset ("Vintage 80s", "1.0.0", { 0.3f, 0.5f, 0.3f, 0.6f, 0.45f, 0.35f, 0.5f, 0.8f, 0.5f, 0.5f, -0.3f, 0.0f }),
        factoryPreset ("Indie", "1.0.0", { 0.3f, 0.6f, 0.3f, 0.6f, 0.6f, 0.45f, 0.5f, 0.8f, 0.75f, 0.5f, -0.3f, 0.0f }),
        factoryPreset ("EDM", "1.0.0", { 0.33f, 0.76f, 0.18f, 0.6f, 0.72f, 0.65f, 0.12f, 0.8f, 0.75f, 0.5f, -0.3f, 0.0f }),
        factoryPreset ("Balanced Live / DJ Set", "2.0.0", { 0.71f, 0.23f, 0.755f, 0.5f, 0.57f, 0.265f, 0.755f, 0.75f, 0.85f, 0.5f, -0.3f, 0.0f }),
        factoryPreset ("Orvane Favourite", "2.0.0", { 0.625f, 0.84f, 0.195f, 0.595f, 0.42f, 0.34f, 0.835f, 0.75f, 0.67f, 0.5f, -0.3f, 0.0f }),
    };
    return presets;
}

juce::String factoryPresetText()
{
    juce::String text ("<xml><presets>");
    for (const auto& preset : factoryPresets())
        text << presetElement (preset);
    text << "</presets></xml>";
    return text;
}

std::optional<std::vector<Preset>> parsePresetList (const juce::String& text, juce::String& problem)
{
    const auto root = parseXmlText (text, problem);
    if (root == nullptr)
        return std::nullopt;

    // The root's own tag is not checked, only that it has this child.
    const auto* list = root->getChildByName ("presets");
    if (list == nullptr)
    {
        problem = "it has no presets element";
        return std::nullopt;
    }

    std::vector<Preset> presets;
    // Each child element is read as a preset whatever its tag. An empty list is a success, unlike
    // nullopt.
    for (const auto* element : list->getChildIterator())
        if (! element->isTextElement())
            presets.push_back (readPreset (*element));
    return presets;
}
