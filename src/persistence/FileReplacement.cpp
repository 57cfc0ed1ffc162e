#include "FileReplacement.h"

bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target.isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile(), 0x8000);
        if (! stream.openedOk() || ! stream.write (bytes.getData(), bytes.getSize()))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool replaceFileContents (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return replaceFileContents (target, juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
}
