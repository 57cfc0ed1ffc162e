#include "FileReplacement.h"

#include <sys/stat.h>

bool isRegularFile (const juce::File& file)
{
    struct stat status {};
    return stat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);
}

bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // No path at all (no data folder, say) must not become a file at the root.
    if (target == juce::File() || (target.exists() && ! isRegularFile (target)))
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
    // The stream does not report a short write (a full disk) from its
    // buffer, so the size on disk is the proof.
    if (temporary.getFile().getSize() != (juce::int64) bytes.getSize())
        return false;

    struct stat existing {};
    if (stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        chmod (temporary.getFile().getFullPathName().toRawUTF8(), existing.st_mode & 07777);
    return temporary.overwriteTargetFileWithTemporary();
}

bool replaceFileContents (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return replaceFileContents (target, juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
}
