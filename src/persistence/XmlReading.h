#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Our files nest a few levels; a file nesting far deeper is refused before
// the parser, whose recursion would run out of stack on it.
constexpr int deepestXmlNesting = 64;

// Text the parser is known to mishandle is refused before it: malformed
// UTF-8 or a NUL (read past the end), deep nesting (stack exhausted), a
// processing instruction inside an element (endless loop), an unclosed
// entity (read past the end). All but the nesting were found by fuzzing.

// Bytes as text, if they are UTF-8 (a byte-order mark is skipped): the XML
// parser would read past the end of malformed UTF-8. Nothing, with
// `problem` saying why, when they are not.
std::optional<juce::String> utf8Text (const void* bytes, size_t size, juce::String& problem);

// Our data files take a few kilobytes; one above 1 MB is refused unread.
constexpr juce::int64 largestDataFile = 1 << 20;

// A whole file's text, as utf8Text takes it.
std::optional<juce::String> readUtf8File (const juce::File& file, juce::String& problem);

// Text as the content of an element in our files, read back unchanged.
juce::String escapeXmlText (const juce::String& text);

// The document element of `text`, or null with `problem` saying why not.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String& problem);
