/*
 * Splits a path into folder, name, base name and extension, and keeps one list of extensions
 * behind both the track test and the file dialog's patterns.
 */
#include "FileNameFields.h"

#include "persistence/FileIdentity.h"

FileNameFields FileNameFields::fromPath (const juce::String& path)
{
    // Cut in the bytes: JUCE's character positions go astray in names that
    // are not UTF-8.
    const auto bytes = path.toStdString();
    const auto nameStart = bytes.find_last_of ('/') + 1; // 0 when there is no separator
    const auto lastDot = bytes.find_last_of ('.');
    // A dot in a folder does not count: in "/mix.v2/song" it is at 4, before nameStart 8, so the
    // extension is empty and the base name is "song".
    const auto extensionStart = lastDot != std::string::npos && lastDot >= nameStart ? lastDot : bytes.size();

    FileNameFields fields;
    fields.filePath = path;
    fields.fileName = pathText (bytes.substr (nameStart));
    fields.fileFolder = pathText (bytes.substr (0, nameStart));
    fields.fileExtension = pathText (bytes.substr (extensionStart));
    fields.fileBaseName = pathText (bytes.substr (nameStart, extensionStart - nameStart));
    return fields;
}

namespace
{
// Kept in lower case with the dot, because hasTrackExtension lowers the path's extension before
// comparing.
const juce::StringArray trackExtensions { ".wav", ".aif", ".aiff", ".mp3", ".flac", ".opus" };
}

bool hasTrackExtension (const juce::String& path)
{
    return trackExtensions.contains (FileNameFields::fromPath (path).fileExtension.toLowerCase());
}

juce::String trackFilePatterns()
{
    juce::StringArray patterns;
    for (const auto& extension : trackExtensions)
        patterns.add ("*" + extension);
    return patterns.joinIntoString (";");
}
