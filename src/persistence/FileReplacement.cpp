/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target.
 * The constructor resolves links and opens the temporary file, a buffered stream or an editing
 * callback fills it, and commit syncs it, gives it a name if it has none, and renames it. These
 * steps share one descriptor and one error field, where the first failure stays and keeps commit
 * from touching the target. A stream must be destroyed before commit, since its last bytes may
 * still be in its buffer. The replaceFileContents functions run the whole sequence in one call.
 */
#include "FileReplacement.h"

#include "FileIdentity.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Stands for a link to nothing among the errno values.
constexpr int brokenLink = -1;

// Eight hex digits can still collide with an existing name, so both callers try another one on
// EEXIST.
juce::String hiddenSiblingName (juce::Random& random)
{
    return ".velmora-" + juce::String::toHexString (random.nextInt64()).substring (0, 8);
}

// Writes all of `size` bytes, through interruptions by signals.
bool writeAll (int descriptor, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A write that takes nothing sets no errno. Giving it one keeps the failure from being
            // recorded as 0, which means no error.
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        // The system may take fewer bytes than asked: if 60 of 100 are written, the next round
        // starts at byte 60 with 40 left.
        data += written;
        size -= (size_t) written;
    }
    return true;
}
}

// Buffered, as audio writers write a few bytes at a time.
class ReplacementFile::Stream final : public juce::OutputStream
{
public:
    explicit Stream (ReplacementFile& owner) : file (owner) {}
    // The tail of the data reaches the descriptor here, at the latest.
    ~Stream() override { flush(); }

    void flush() override
    {
        if (buffered > 0 && ! writeAll (file.descriptor, buffer.data(), buffered))
            file.fail (errno);
        // Emptied even after a failure: the error is kept in the owner, and later writes are
        // turned away by it.
        buffered = 0;
    }

    bool write (const void* data, size_t size) override
    {
        if (file.firstError != 0)
            return false;
        // The buffer holds 65536 bytes. With 65000 waiting, a block of 1000 first flushes them and
        // is then buffered; a block of 65536 or more goes straight out after the flush, so the
        // bytes stay in order.
        if (buffered + size > buffer.size())
        {
            flush();
            if (size >= buffer.size())
            {
                if (! writeAll (file.descriptor, static_cast<const char*> (data), size))
                    file.fail (errno);
                position += (juce::int64) size;
                return file.firstError == 0;
            }
        }
        std::memcpy (buffer.data() + buffered, data, size);
        buffered += size;
        position += (juce::int64) size;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // The waiting bytes belong at the old position, so they must go out before the descriptor
        // moves.
        flush();
        if (lseek (file.descriptor, (off_t) newPosition, SEEK_SET) < 0)
        {
            file.fail (errno);
            return false;
        }
        position = newPosition;
        return true;
    }

private:
    ReplacementFile& file;
    std::array<char, 1 << 16> buffer;
    size_t buffered = 0;
    juce::int64 position = 0;
};

ReplacementFile::ReplacementFile (const juce::File& targetFile)
{
    // No path at all (no data folder, say) must not become a file at the root.
    if (targetFile == juce::File())
    {
        firstError = ENOENT;
        return;
    }
    // Links are resolved before the temporary file is opened, so that it lies in the folder of the
    // real file: a rename cannot cross file systems, and renaming over the link itself would
    // replace the link.
    const auto end = followLinks (targetFile);
    if (! end)
    {
        firstError = brokenLink;
        return;
    }
    target = *end;
    openTemporary();
}

void ReplacementFile::openTemporary()
{
    // Created with the usual permissions less the umask, like any new file.
    const auto folder = folderOf (target).getFullPathName();
    descriptor = open (folder.toRawUTF8(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    unnamed = descriptor >= 0;
    if (unnamed)
        return;
    // A file system without unnamed files takes a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    {
        // Other errors, such as a missing folder or denied permission, would stop a named file
        // too, so they are reported at once.
        firstError = errno;
        return;
    }

    juce::Random random;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        temporary = siblingOf (target, hiddenSiblingName (random));
        // O_EXCL refuses a name already in use, so a file belonging to something else is never
        // opened and overwritten.
        descriptor = open (temporary.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0)
        firstError = errno;
}

// An unnamed file gets its name only now, complete, for the instant before
// the rename.
bool ReplacementFile::nameTemporary()
{
    if (! unnamed)
        return true;
    const auto self = "/proc/self/fd/" + juce::String (descriptor);
    juce::Random random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = siblingOf (target, hiddenSiblingName (random));
        // The entry under /proc leads to the open file, and AT_SYMLINK_FOLLOW makes the link to
        // that file instead of to the entry. linkat does not replace an existing name, hence the
        // retries.
        if (linkat (AT_FDCWD, self.toRawUTF8(), AT_FDCWD, temporary.getFullPathName().toRawUTF8(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    fail (errno);
    return false;
}

ReplacementFile::~ReplacementFile()
{
    // After commit the descriptor is -1 and nothing is left to do. Otherwise closing is enough for
    // an unnamed file, while a named one must also be unlinked.
    if (descriptor >= 0)
    {
        close (descriptor);
        if (! unnamed)
            unlink (temporary.getFullPathName().toRawUTF8());
    }
}

void ReplacementFile::fail (int error) noexcept
{
    // Later errors often just follow from the first, so the first is the one reported.
    if (firstError == 0)
        firstError = error;
}

juce::Result ReplacementFile::failure() const
{
    return firstError == 0 ? juce::Result::ok() : juce::Result::fail (reasonForError (firstError));
}

std::unique_ptr<juce::OutputStream> ReplacementFile::createStream()
{
    return std::make_unique<Stream> (*this);
}

juce::Result ReplacementFile::edit (const std::function<bool (int descriptor)>& change)
{
    if (firstError != 0)
        return failure();
    // A duplicate shares the file's position: it is put at the start, where
    // an editor expects to begin reading.
    const auto own = dup (descriptor);
    if (own < 0)
        fail (errno);
    else if (lseek (own, 0, SEEK_SET) != 0)
    {
        fail (errno);
        close (own);
    }
    else if (! change (own))
        return juce::Result::fail ("the file could not be changed");
    return failure();
}

juce::Result ReplacementFile::commit()
{
    // The contents must be on the disk before the rename; otherwise a crash could leave the
    // target's name on an incomplete file.
    if (firstError == 0 && fsync (descriptor) != 0)
        fail (errno);
    if (firstError != 0)
        return failure();

    struct stat existing {};
    // The mask drops the file type and keeps the permission bits, so 0100644 becomes 0644. A
    // target that does not exist yet leaves the mode given at creation.
    if (stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        fchmod (descriptor, existing.st_mode & 07777);
    const auto named = nameTemporary();
    close (descriptor);
    // Keeps the destructor from closing the descriptor again. From here on it no longer removes
    // the temporary name either, so a failed rename does that itself.
    descriptor = -1;
    if (! named)
        return failure();

    if (rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        fail (errno);
        unlink (temporary.getFullPathName().toRawUTF8());
    }
    return failure();
}

juce::Result replaceFileContents (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // Renaming over a device or pipe would put a plain file in its place. A missing target is fine
    // and is created.
    if (target.exists() && ! isRegularFile (target))
        return juce::Result::fail ("it is not a regular file");

    ReplacementFile replacement (target);
    if (! replacement.opened())
        return replacement.failure();
    // The stream is destroyed at the end of this statement, which flushes it before commit. A
    // write error stays in the replacement, and commit returns it.
    replacement.createStream()->write (bytes.getData(), bytes.getSize());
    return replacement.commit();
}

juce::Result replaceFileContents (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating zero, which must not reach the file: "abc" counts 4 bytes
    // and 3 are stored.
    return replaceFileContents (target, juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
}

bool isRegularFile (const juce::File& file)
{
    // stat follows links, so a link to a plain file counts as one; a missing file does not.
    struct stat status {};
    return stat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);
}

juce::String reasonForError (int error)
{
    // brokenLink can share this switch because real errno values are positive.
    switch (error)
    {
        case brokenLink: return "it is a link to a file that does not exist";
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EFBIG: return "the file would be larger than the system allows";
        case EACCES:
        case EPERM: return "permission denied";
        case EROFS: return "the disk is read-only";
        case ENAMETOOLONG: return "the name is too long";
        case ENOENT:
        case ENOTDIR: return "its folder does not exist";
        default: return juce::String (std::strerror (error)).toLowerCase();
    }
}
