/*
 * Reads a saved state and puts its values into the plugin's parameters. The bytes are checked and
 * parsed into XML first; values of an earlier form can then be converted in place, and last the
 * parameters are set through the host. Both later steps take a stored number only if it is finite.
 */
#include "PluginState.h"

#include "persistence/XmlReading.h"
#include "shared/FiniteNumber.h"

#include <optional>

namespace
{
// Our state takes under a kilobyte; far more is no state of ours, and
// parsing it could hold the host for seconds.
constexpr int largestState = 64 * 1024;

// JUCE's binary form of XML: this tag, the text's length, the text.
constexpr juce::uint32 xmlTag = 0x21324356;
// Four bytes of tag and four of length.
constexpr int headerBytes = 8;

// The first child with the id decides, even if its value is unreadable; the caller sees nothing in
// that case, as it does for a missing id.
std::optional<double> storedValue (const juce::XmlElement& state, const juce::String& id)
{
    for (const auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return finiteNumber (child->getStringAttribute ("value").trim().toStdString());
    return std::nullopt;
}
}

std::unique_ptr<juce::XmlElement> readPluginState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || sizeInBytes > largestState)
        return nullptr;
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlTag)
        return nullptr;
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    juce::String problem;
    // The length is only what the data claims, so it is cut to the bytes really there: a claim of
    // 5000 in a block of 108 reads 100.
    const auto text = utf8Text (bytes + headerBytes, std::min (length, (size_t) (sizeInBytes - headerBytes)), problem);
    return text ? parseXmlText (*text, problem) : nullptr;
}

void convertStoredValues (juce::XmlElement& state, const std::function<double (const juce::String&, double)>& convert)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (const auto value = finiteNumber (child->getStringAttribute ("value").trim().toStdString()))
            child->setAttribute ("value", convert (child->getStringAttribute ("id"), *value));
}

void applyPluginState (const juce::XmlElement& state, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        const auto stored = storedValue (state, ranged->getParameterID());
        // An out-of-range value is replaced, not clamped: -30 for a range of -24 to 24 gives the
        // default, not -24. The default is already normalised, so only the stored value is
        // converted.
        const auto normalised = stored && *stored >= range.start && *stored <= range.end ? ranged->convertTo0to1 ((float) *stored)
                                                                                         : ranged->getDefaultValue();
        ranged->setValueNotifyingHost (normalised);
    }
}
