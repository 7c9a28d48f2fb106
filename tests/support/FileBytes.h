#pragma once

#include <juce_core/juce_core.h>

#include <string>

// A file's bytes, nothing for what cannot be read (a folder, a missing file), as a string:
// two empty MemoryBlocks compared hand memcmp a null pointer, which UBSan reports.
inline std::string bytesOfFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        return {};
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}
