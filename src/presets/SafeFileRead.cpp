#include "presets/SafeFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct DescriptorCloser
{
    int descriptor;
    ~DescriptorCloser() { ::close (descriptor); }
};

// UTF-16 with a byte-order mark as the framework reads it; anything else must be
// well-formed UTF-8 (a byte-order mark skipped). The framework would read other bytes as
// another encoding, or, handed them as UTF-8, misread them.
std::optional<juce::String> decodeFileText (const void* data, size_t numBytes)
{
    if (numBytes >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                          || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return juce::String::createStringFromData (data, (int) numBytes);

    const auto* text = static_cast<const char*> (data);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }

    if (! isValidUtf8 (text, numBytes))
        return std::nullopt;

    return juce::String::fromUTF8 (text, (int) numBytes);
}
} // namespace

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::optional<juce::int64> maxBytes)
{
    if (file == juce::File())
        return std::nullopt;

    // Checked by name first, so a device is never even opened; then opened without
    // blocking and checked again through the descriptor: a FIFO put in the file's place
    // meanwhile would block the open, and some files that are regular by stat
    // (/proc/kmsg) block on read until data arrives.
    const auto path = file.getFullPathName().toStdString();
    struct stat status {};

    if (::stat (path.c_str(), &status) != 0 || ! S_ISREG (status.st_mode))
        return std::nullopt;

    const int descriptor = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (descriptor < 0)
        return std::nullopt;

    const DescriptorCloser closer { descriptor };

    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        return std::nullopt;

    // The limit is applied to what is read, not to the size reported beforehand, so a
    // file that grows meanwhile is still refused.
    const auto limit = maxBytes.has_value() ? (size_t) *maxBytes + 1 : std::numeric_limits<size_t>::max();
    juce::MemoryBlock content;
    size_t length = 0;

    while (length < limit)
    {
        const auto wanted = std::min ((size_t) 65536, limit - length);
        content.setSize (length + wanted);
        const auto got = ::read (descriptor, static_cast<char*> (content.getData()) + length, wanted);

        if (got == 0)
            break;

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            return std::nullopt; // EAGAIN: a file that would block is not read at all
        }

        length += (size_t) got;
    }

    if ((maxBytes.has_value() && (juce::int64) length > *maxBytes) || length > (size_t) std::numeric_limits<int>::max())
        return std::nullopt;

    content.setSize (length);
    return content;
}

std::optional<juce::String> readRegularTextFile (const juce::File& file, std::optional<juce::int64> maxBytes)
{
    const auto bytes = readRegularFile (file, maxBytes);
    return bytes.has_value() ? decodeFileText (bytes->getData(), bytes->getSize()) : std::nullopt;
}

bool isValidUtf8 (const char* text, size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;

    while (i < numBytes)
    {
        const unsigned char lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The allowed range of the first continuation byte excludes overlong forms,
        // surrogates and code points above U+10FFFF.
        int continuations = 0;
        unsigned char low = 0x80, high = 0xBF;

        if (lead >= 0xC2 && lead <= 0xDF)       continuations = 1;
        else if (lead == 0xE0)                  { continuations = 2; low = 0xA0; }
        else if (lead >= 0xE1 && lead <= 0xEC)  continuations = 2;
        else if (lead == 0xED)                  { continuations = 2; high = 0x9F; }
        else if (lead >= 0xEE && lead <= 0xEF)  continuations = 2;
        else if (lead == 0xF0)                  { continuations = 3; low = 0x90; }
        else if (lead >= 0xF1 && lead <= 0xF3)  continuations = 3;
        else if (lead == 0xF4)                  { continuations = 3; high = 0x8F; }
        else                                    return false;

        if (numBytes - i <= (size_t) continuations)
            return false;

        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (int k = 2; k <= continuations; ++k)
            if ((bytes[i + (size_t) k] & 0xC0) != 0x80)
                return false;

        i += (size_t) continuations + 1;
    }

    return true;
}

std::vector<juce::File> listRegularFilesIn (const juce::File& folder)
{
    std::vector<juce::File> files;
    const auto folderPath = folder.getFullPathName().toStdString();

    const std::unique_ptr<DIR, int (*) (DIR*)> listing (::opendir (folderPath.c_str()), &::closedir);

    if (listing == nullptr)
        return files;

    while (const auto* entry = ::readdir (listing.get()))
    {
        const char* name = entry->d_name;
        const auto length = std::strlen (name);

        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0 || ! isValidUtf8 (name, length))
            continue;

        const auto path = folderPath + "/" + name;
        struct stat status {};

        // stat follows links, so a link to a regular file counts as one.
        if (::stat (path.c_str(), &status) == 0 && S_ISREG (status.st_mode))
            files.emplace_back (juce::String::fromUTF8 (path.c_str(), (int) path.size()));
    }

    return files;
}
