#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// The whole content of a regular file (symbolic links followed), or nothing when the file
// is not regular (a folder, device, pipe or socket), cannot be read, would block the
// reader or holds more than maxBytes bytes (when a limit is given). The limit holds for
// what is read, so a file that grows after it was looked at is still refused.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file,
                                                  std::optional<juce::int64> maxBytes = std::nullopt);

// The first numBytes bytes of a regular file, or all of it when it is shorter, read as
// above: for a reader that never looks further, so a file of any size costs no more.
std::optional<juce::MemoryBlock> readRegularFileStart (const juce::File& file, size_t numBytes);

// The whole content of a regular file (symbolic links followed) as text (decodeText: UTF-8,
// or UTF-16 after its byte-order mark), or nothing when the file is not regular (a folder,
// device, pipe or socket), cannot be read, would block the reader, holds more than
// maxBytes bytes (when a limit is given) or is neither valid UTF-16 nor valid UTF-8.
std::optional<juce::String> readRegularTextFile (const juce::File& file,
                                                 std::optional<juce::int64> maxBytes = std::nullopt);
