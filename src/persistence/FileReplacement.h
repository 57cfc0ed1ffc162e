#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// A file's new contents, written so that a crash, a full disk, a write error
// or an interruption leaves either the old file or the new one, never a
// partial or missing one: the bytes go to a temporary file beside the
// target, which is renamed over the target only on `commit`. Where the file
// system allows, the temporary file has no name until then, so even a killed
// process leaves nothing behind; elsewhere it has a short hidden name and is
// removed when dropped uncommitted. A target that is a symbolic link keeps
// being one: the file it points to is replaced, and a link to nothing is
// refused. An existing target keeps its permission bits. Failures are short
// phrases giving the reason ("the disk is full").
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

    // Lets `change` read and rewrite the temporary file (tags written after
    // the audio, say) through a descriptor of its own, which it closes; no
    // stream may be open meanwhile. Fails unless `change` says it succeeded.
    juce::Result edit (const std::function<bool (int descriptor)>& change);

    // Moves the complete temporary file over the target.
    juce::Result commit();

    ReplacementFile (const ReplacementFile&) = delete;
    ReplacementFile& operator= (const ReplacementFile&) = delete;

private:
    class Stream;

    void fail (int error) noexcept;
    void openTemporary();
    bool nameTemporary();

    juce::File target, temporary;
    int descriptor = -1;
    int firstError = 0;
    bool unnamed = false;
};

// The whole of `bytes` or `text` as the file's contents. Fails, with the
// reason, when the old file was left as it was.
juce::Result replaceFileContents (const juce::File& target, const juce::MemoryBlock& bytes);
juce::Result replaceFileContents (const juce::File& target, const juce::String& text);

// A plain file: not a folder, device node, pipe or socket.
bool isRegularFile (const juce::File& file);

// What an errno value means to someone saving a file.
juce::String reasonForError (int error);
