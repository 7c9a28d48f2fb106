#pragma once

#include "DescriptorOutputStream.h"

#include <juce_core/juce_core.h>

#include <memory>

// One file quorind-render writes. A regular file (or a new one) is never left partly
// written: the bytes go to a hidden temporary file beside it, moved over it only on
// commit, and a symbolic link to it stays a link. A character device or a FIFO
// (/dev/null, /dev/stdout, a named pipe) is written in place as a stream, never
// replaced. A folder, a socket or a block device is refused. A run stopped by a signal
// removes the temporary file (see StopSignals).
class OutputTarget
{
public:
    explicit OutputTarget (const juce::File& target);

    // Discards the temporary file unless commit succeeded.
    ~OutputTarget();

    // A quick look before a long render: what open() would refuse, with the reason.
    static juce::Result check (const juce::File& target);

    juce::Result open();
    juce::OutputStream& getStream() noexcept       { return *stream; }

    // Flushes, checks and closes the stream; a temporary file stays where it is.
    juce::Result finish();

    // Finishes if that is still to do, then moves the temporary file over the target.
    juce::Result commit();

    // A character device or a FIFO: written as a stream, so two outputs may share it.
    static bool isWrittenInPlace (const juce::File& target);

    // Opens, writes the whole file and finishes; commit puts it in place.
    juce::Result writeWhole (const juce::MemoryBlock& data);

    // The whole file at once, put in place.
    static juce::Result write (const juce::File& target, const juce::MemoryBlock& data);

private:
    juce::Result failure() const;
    void discardTemporary();

    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<DescriptorOutputStream> stream;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE (OutputTarget)
};
