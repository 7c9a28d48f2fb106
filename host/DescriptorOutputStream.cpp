#include "DescriptorOutputStream.h"
#include "StopSignals.h"

#include <cerrno>
#include <unistd.h>

namespace
{
// Large enough that a render at one sample a block costs no more writes than at 512.
constexpr size_t pendingCapacity = 1 << 16;
} // namespace

DescriptorOutputStream::DescriptorOutputStream (int descriptorToOwn, Kind streamKind)
    : descriptor (descriptorToOwn), kind (streamKind)
{
    if (kind == Kind::temporaryFile)
        pending.reserve (pendingCapacity);
}

DescriptorOutputStream::~DescriptorOutputStream()
{
    abandon();
}

bool DescriptorOutputStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    if (kind == Kind::stream)
    {
        writeOut (bytes, numBytes);
    }
    else
    {
        if (pending.size() + numBytes > pendingCapacity)
            writePending();

        if (numBytes >= pendingCapacity)
        {
            const StopSignals::Hold hold;
            writeOut (bytes, numBytes);
        }
        else
        {
            pending.insert (pending.end(), bytes, bytes + numBytes);
        }
    }

    position += (juce::int64) numBytes;
    return ! failure;
}

void DescriptorOutputStream::flush()
{
    if (kind == Kind::temporaryFile)
        writePending();
}

void DescriptorOutputStream::writePending()
{
    const StopSignals::Hold hold;
    writeOut (pending.data(), pending.size());
    pending.clear();
}

void DescriptorOutputStream::fail (Failure::Step step, int error)
{
    if (! failure)
        failure = Failure { step, error };
}

void DescriptorOutputStream::writeOut (const char* bytes, size_t numBytes)
{
    // A short write is resumed: the next one either goes on or says why it cannot.
    while (numBytes > 0 && ! failure && descriptor >= 0)
    {
        const auto written = ::write (descriptor, bytes, numBytes);

        if (written < 0)
        {
            if (errno != EINTR)
                fail (Failure::Step::write, errno);
            continue;
        }

        bytes += written;
        numBytes -= (size_t) written;
    }
}

bool DescriptorOutputStream::close()
{
    if (descriptor < 0)
        return ! failure;

    const StopSignals::Hold hold;
    writePending();

    // A file's write errors may show only when its bytes reach the device.
    if (kind == Kind::temporaryFile && ! failure && ::fsync (descriptor) != 0)
        fail (Failure::Step::sync, errno);

    StopSignals::descriptorClosed (descriptor);
    if (::close (descriptor) != 0 && errno != EINTR)
        fail (Failure::Step::close, errno);

    descriptor = -1;
    return ! failure;
}

void DescriptorOutputStream::abandon()
{
    if (descriptor < 0)
        return;

    const StopSignals::Hold hold;
    pending.clear();
    StopSignals::descriptorClosed (descriptor);
    ::close (descriptor);
    descriptor = -1;
}
