#include "FileIdentity.h"

#include <filesystem>
#include <sys/stat.h>

bool isSameFile (const juce::File& first, const juce::File& second)
{
    struct stat a {}, b {};
    return stat (first.getFullPathName().toRawUTF8(), &a) == 0 && stat (second.getFullPathName().toRawUTF8(), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<FileStamp> FileStamp::of (const juce::File& file)
{
    struct stat status {};
    if (stat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return std::nullopt;
    return FileStamp { (juce::uint64) status.st_dev, (juce::uint64) status.st_ino, (juce::int64) status.st_size,
                       (juce::int64) status.st_mtim.tv_sec * 1000000000 + status.st_mtim.tv_nsec };
}

std::optional<juce::File> followLinks (const juce::File& file)
{
    namespace fs = std::filesystem;
    fs::path path (file.getFullPathName().toStdString());
    // As the system's own limit on links followed in one lookup.
    for (int hop = 0; hop < 40; ++hop)
    {
        std::error_code error;
        const auto status = fs::symlink_status (path, error);
        if (! fs::is_symlink (status))
        {
            // A path that is no link may name a file yet to be made; a link's end may not.
            if (hop > 0 && ! fs::exists (status))
                return std::nullopt;
            return juce::File (pathText (path.string()));
        }
        const auto next = fs::read_symlink (path, error);
        if (error)
            return std::nullopt;
        // Relative to the link's real folder, as the system reads it.
        path = next.is_absolute() ? next : fs::weakly_canonical (path.parent_path(), error) / next;
    }
    return std::nullopt;
}

bool isDanglingLink (const juce::File& file)
{
    struct stat status {};
    return lstat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISLNK (status.st_mode) && ! followLinks (file);
}

juce::String pathText (const std::string& bytes)
{
    // Between two pointers of the string's own encoding, the bytes are copied as they are.
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

juce::File fileFromArgument (const std::string& path)
{
    std::error_code error;
    return juce::File (pathText (std::filesystem::absolute (path, error).lexically_normal().string()));
}

juce::File folderOf (const juce::File& file)
{
    return juce::File (pathText (std::filesystem::path (file.getFullPathName().toStdString()).parent_path().string()));
}

juce::File siblingOf (const juce::File& file, const juce::String& name)
{
    return juce::File (pathText ((std::filesystem::path (file.getFullPathName().toStdString()).parent_path() / name.toStdString()).string()));
}
