#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Writes to a descriptor it owns, which may be a pipe: no seeking, partial writes resumed.
// A device or FIFO gets each write at once. A temporary file's bytes are gathered into
// large writes, each taken under a StopSignals::Hold, so a stop finds no write in flight
// when it closes the descriptor and removes the file; a slow reader of a FIFO never holds
// a stop that way. The first failure is kept, with the system's reason.
class DescriptorOutputStream : public juce::OutputStream
{
public:
    enum class Kind { stream, temporaryFile };

    // What failed first, with its errno.
    struct Failure
    {
        enum class Step { write, sync, close } step;
        int error;
    };

    DescriptorOutputStream (int descriptorToOwn, Kind kind);

    // Closes as abandon() does: bytes not yet handed on are dropped, nothing is synced.
    ~DescriptorOutputStream() override;

    std::optional<Failure> getFailure() const noexcept  { return failure; }

    // Hands gathered bytes to the system; close() also syncs them to the device.
    void flush() override;
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }
    juce::int64 getPosition() override                  { return position; }
    bool write (const void* data, size_t numBytes) override;

    // Writes what is gathered, syncs a file's bytes to its device and closes the
    // descriptor; false when any write, the sync or the close failed.
    bool close();

    // Closes the descriptor of a file about to be removed: no more writes, no sync.
    void abandon();

private:
    void writeOut (const char* bytes, size_t numBytes);
    void writePending();
    void fail (Failure::Step step, int error);

    int descriptor;
    Kind kind;
    std::vector<char> pending;
    juce::int64 position = 0;
    std::optional<Failure> failure;

    JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
};
