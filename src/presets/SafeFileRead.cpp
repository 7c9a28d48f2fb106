#include "presets/SafeFileRead.h"

#include <filesystem>

bool isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    std::error_code error;
    const auto status = std::filesystem::status (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
    return ! error && std::filesystem::is_regular_file (status);
}

std::optional<juce::String> readRegularTextFile (const juce::File& file, std::optional<juce::int64> maxBytes)
{
    if (! isRegularFile (file))
        return std::nullopt;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return std::nullopt;

    // The limit is applied to what is read, not to the size reported beforehand, so a
    // file that grows meanwhile is still refused.
    juce::MemoryOutputStream content;
    const auto bytesToRead = maxBytes.has_value() ? *maxBytes + 1 : (juce::int64) -1;
    content.writeFromInputStream (stream, bytesToRead);

    if (stream.getStatus().failed())
        return std::nullopt;

    if (maxBytes.has_value() && (juce::int64) content.getDataSize() > *maxBytes)
        return std::nullopt;

    return content.toString();
}
