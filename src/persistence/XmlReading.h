#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Our files nest a few levels; a file nesting far deeper is refused before
// the parser, whose recursion would run out of stack on it.
constexpr int deepestXmlNesting = 64;

// The document element of `text`, or null with `problem` saying why not.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String& problem);
