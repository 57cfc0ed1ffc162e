#include "XmlReading.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace
{
// Whether the entity after an '&' closes with ';' within the dozen
// characters an entity may take: the parser reads past the text's end
// looking for one.
bool entityCloses (const char* afterAmpersand)
{
    for (int i = 0; i < 12 && afterAmpersand[i] != 0; ++i)
    {
        if (afterAmpersand[i] == ';')
            return i > 0;
        if (! std::isalnum ((unsigned char) afterAmpersand[i]) && afterAmpersand[i] != '#')
            return false;
    }
    return false;
}

// What in `text` the parser cannot take, or nothing: elements nesting deeper
// than `deepestXmlNesting` (its recursion would run out of stack), a
// processing instruction anywhere after the document element opens (it
// can loop for ever on one), or an '&' that starts no whole entity.
// Comments, CDATA and quoted attribute values do not count towards the
// nesting.
juce::String whatTheParserCannotTake (const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    for (const auto* ampersand = std::strchr (p, '&'); ampersand != nullptr; ampersand = std::strchr (ampersand + 1, '&'))
        if (! entityCloses (ampersand + 1))
            return "it holds an '&' that starts no entity";

    const auto skipPast = [&p] (const char* end)
    {
        const auto* found = std::strstr (p, end);
        p = found != nullptr ? found + std::strlen (end) : p + std::strlen (p);
    };

    // Anywhere after the document element opens, whatever surrounds it.
    for (const auto* open = std::strchr (p, '<'); open != nullptr; open = std::strchr (open + 1, '<'))
        if (open[1] != '?' && open[1] != '!')
        {
            if (std::strstr (open, "<?") != nullptr)
                return "it holds a processing instruction inside an element";
            break;
        }

    int depth = 0;
    while (*p != 0)
    {
        if (*p++ != '<')
            continue;
        if (std::strncmp (p, "!--", 3) == 0)
        {
            p += 3;
            skipPast ("-->");
        }
        else if (std::strncmp (p, "![CDATA[", 8) == 0)
        {
            p += 8;
            skipPast ("]]>");
        }
        else if (*p == '?' || *p == '!')
            skipPast (">");
        else if (*p == '/')
        {
            depth = std::max (0, depth - 1);
            skipPast (">");
        }
        else
        {
            char quote = 0, last = 0;
            for (; *p != 0 && (quote != 0 || *p != '>'); ++p)
            {
                if (quote == 0 && (*p == '"' || *p == '\''))
                    quote = *p;
                else if (*p == quote)
                    quote = 0;
                last = *p;
            }
            if (*p == '>')
                ++p;
            if (last != '/' && ++depth > deepestXmlNesting)
                return "its elements nest deeper than " + juce::String (deepestXmlNesting) + " levels";
        }
    }
    return {};
}
}

std::optional<juce::String> utf8Text (const void* bytes, size_t size, juce::String& problem)
{
    auto* text = static_cast<const char*> (bytes);
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }
    // An empty file's bytes may have no address at all.
    if (size == 0)
        return juce::String();
    // A NUL would end the check early and leave what follows it unchecked.
    if (size > (size_t) std::numeric_limits<int>::max() || std::memchr (text, 0, size) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (text, (int) size))
    {
        problem = "it is not UTF-8 text";
        return std::nullopt;
    }
    return juce::String::fromUTF8 (text, (int) size);
}

std::optional<juce::String> readUtf8File (const juce::File& file, juce::String& problem)
{
    // Reading a huge file would cost seconds and gigabytes for nothing.
    if (file.getSize() > largestDataFile)
    {
        problem = "it is larger than 1 MB, far more than such a file holds";
        return std::nullopt;
    }
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        problem = "it cannot be read";
        return std::nullopt;
    }
    return utf8Text (bytes.getData(), bytes.getSize(), problem);
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String& problem)
{
    problem = whatTheParserCannotTake (text);
    if (problem.isNotEmpty())
        return nullptr;

    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (root == nullptr)
        problem = "it is not well-formed XML (" + (document.getLastParseError().isEmpty() ? juce::String ("empty") : document.getLastParseError()) + ")";
    return root;
}

juce::String escapeXmlText (const juce::String& text)
{
    return text.replace ("&", "&amp;")
        .replace ("\"", "&quot;")
        .replace ("'", "&apos;")
        .replace ("<", "&lt;")
        .replace (">", "&gt;")
        // A parser turns a bare carriage return into a line feed.
        .replace ("\r", "&#13;");
}
