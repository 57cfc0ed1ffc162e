#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// Whether two paths name one file. Compared by device and inode, so a second
// path through a link, a bind mount, a hard link or another case on a
// case-insensitive share is seen for what it is. False when either is missing.
bool isSameFile (const juce::File& first, const juce::File& second);

// What tells a regular file's content apart from another's without reading
// it: which file it is, its size and when it was last written. Nothing when
// the path is missing or names no regular file (a pipe, say).
struct FileStamp
{
    juce::uint64 device = 0, inode = 0;
    juce::int64 size = 0, modifiedNanoseconds = 0;

    bool operator== (const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator!= (const FileStamp& other) const { return ! (*this == other); }
    static std::optional<FileStamp> of (const juce::File& file);
};

// The file a chain of symbolic links ends at; the path itself when it is no
// link. Nothing when the chain is broken (a link to a missing file, say to
// a synced folder not mounted yet) or loops.
std::optional<juce::File> followLinks (const juce::File& file);

// Whether `file` is a symbolic link whose chain ends at nothing.
bool isDanglingLink (const juce::File& file);

// Text holding exactly `bytes`, for a path: on Linux a name is bytes, and
// one that is not UTF-8 must still name the same file (JUCE's own
// conversions would re-encode it into another name).
juce::String pathText (const std::string& bytes);

// A path as a command line gives it, relative to the working folder.
juce::File fileFromArgument (const std::string& path);

// The folder holding `file`, and a file named `name` beside it, joined as
// bytes for the same reason.
juce::File folderOf (const juce::File& file);
juce::File siblingOf (const juce::File& file, const juce::String& name);
