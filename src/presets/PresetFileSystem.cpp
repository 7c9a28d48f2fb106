#include "presets/PresetFileSystem.h"
#include "presets/SafeFileWrite.h"

std::optional<FileId> PresetFileSystem::fileIdOf (const juce::File& file) const
{
    return ::fileIdOf (file);
}

std::optional<FileId> PresetFileSystem::entryIdOf (const juce::File& file) const
{
    return ::entryIdOf (file);
}

juce::Result PresetFileSystem::replaceFile (const juce::File& target, const juce::MemoryBlock& content) const
{
    return replaceFileSafely (target, content);
}

const PresetFileSystem& PresetFileSystem::ofThisSystem()
{
    static const PresetFileSystem system;
    return system;
}
