#include "text/RegularFileRead.h"
#include "text/TextDecoding.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct DescriptorCloser
{
    int descriptor;
    ~DescriptorCloser() { ::close (descriptor); }
};
} // namespace

std::optional<juce::MemoryBlock> readRegularFileStart (const juce::File& file, size_t numBytes)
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

    juce::MemoryBlock content;
    size_t length = 0;

    while (length < numBytes)
    {
        const auto wanted = std::min ((size_t) 65536, numBytes - length);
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

    content.setSize (length);
    return content;
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::optional<juce::int64> maxBytes)
{
    // The limit is applied to what is read, not to the size reported beforehand, so a
    // file that grows meanwhile is still refused: one byte more than it allows is read.
    auto content = readRegularFileStart (file, maxBytes.has_value() ? (size_t) *maxBytes + 1
                                                                    : std::numeric_limits<size_t>::max());

    if (! content.has_value() || (maxBytes.has_value() && (juce::int64) content->getSize() > *maxBytes)
        || content->getSize() > (size_t) std::numeric_limits<int>::max())
        return std::nullopt;

    return content;
}

std::optional<juce::String> readRegularTextFile (const juce::File& file, std::optional<juce::int64> maxBytes)
{
    const auto bytes = readRegularFile (file, maxBytes);
    return bytes.has_value() ? decodeText (bytes->getData(), bytes->getSize()) : std::nullopt;
}
