#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Writes to a descriptor it owns, which may be a pipe: no seeking, partial writes resumed.
// A device or FIFO gets each write at once. A temporary file's bytes are gathered into
// large writes, each taken under a StopSignals::Hold, so a stop finds no write in flight
// when it closes the descriptor and removes the file; a slow reader of a FIFO never holds
// a stop that way.
class DescriptorOutputStream : public juce::OutputStream
{
public:
    enum class Kind { stream, temporaryFile };

    DescriptorOutputStream (int descriptorToOwn, Kind kind);
    ~DescriptorOutputStream() override;

    bool failed() const noexcept                        { return writeFailed; }

    // Hands gathered bytes to the system; close() also syncs them to the device.
    void flush() override;
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }
    juce::int64 getPosition() override                  { return position; }
    bool write (const void* data, size_t numBytes) override;

    // Syncs a file's bytes to its device and closes the descriptor; false when any write,
    // the sync or the close failed.
    bool close();

private:
    void writeOut (const char* bytes, size_t numBytes);
    void writePending();

    int descriptor;
    Kind kind;
    std::vector<char> pending;
    juce::int64 position = 0;
    bool writeFailed = false;

    JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
};
