#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A file's new contents, written so that a crash, a full disk, a write error
// or an interruption leaves either the old file or the new one, never a
// partial or missing one: the bytes go to a temporary file beside the
// target, under a short name (so any name the folder takes works), which is
// renamed over the target only on `commit`. Dropped uncommitted, the
// temporary file is removed. An existing target keeps its permission bits.
// Failures are short phrases giving the reason ("the disk is full").
class ReplacementFile
{
public:
    explicit ReplacementFile (const juce::File& target);
    ~ReplacementFile();

    // Whether the temporary file exists; `failure` says why not.
    bool opened() const { return descriptor >= 0; }
    juce::Result failure() const;

    // A stream into the temporary file, able to seek back (audio writers
    // rewrite their header). It must be gone before `commit`.
    std::unique_ptr<juce::OutputStream> createStream();

    // Moves the complete temporary file over the target.
    juce::Result commit();

    ReplacementFile (const ReplacementFile&) = delete;
    ReplacementFile& operator= (const ReplacementFile&) = delete;

private:
    class Stream;

    void fail (int error) noexcept;

    juce::File target, temporary;
    int descriptor = -1;
    int firstError = 0;
};

// The whole of `bytes` or `text` as the file's contents. False when the old
// file was left as it was.
bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& bytes);
bool replaceFileContents (const juce::File& target, const juce::String& text);

// A plain file: not a folder, device node, pipe or socket.
bool isRegularFile (const juce::File& file);

// What an errno value means to someone saving a file.
juce::String reasonForError (int error);
