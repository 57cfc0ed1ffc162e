/*
 * Cuts a full path, as plain text, into folder, name, extension and base name.
 */
#include "FileNameFields.h"

FileNameFields FileNameFields::fromPath (const juce::String& path)
{
    const auto lastSeparator = path.lastIndexOfChar ('/');
    const auto lastDot = path.lastIndexOfChar ('.');

    FileNameFields fields;
    fields.filePath = path;
    fields.fileName = path.substring (lastSeparator + 1);
    fields.fileFolder = path.substring (0, lastSeparator + 1);
    // A dot before the last slash belongs to a folder: /a.b/c has no extension.
    fields.fileExtension = lastDot > lastSeparator ? path.substring (lastDot) : juce::String();
    fields.fileBaseName = fields.fileName.dropLastCharacters (fields.fileExtension.length());
    return fields;
}
