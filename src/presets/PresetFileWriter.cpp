#include "presets/PresetFileWriter.h"
#include "presets/PresetFileFormat.h"
#include "sound/SoundFieldTable.h"
#include "presets/PresetLibrary.h"
#include "text/ExactChildFile.h"
#include "text/FileNameLimits.h"

namespace
{
// The characters File::createLegalFileName leaves out; it also cuts at 128 characters,
// whatever their bytes, where a name may keep as many bytes as the system takes.
constexpr const char* charactersLeftOutOfFileNames = "\"#@,;:<>*^|?\\/";

// Value types decide the text: ints as "12", floats widened to double ("0.5",
// "0.300000011920929", "12.0"), switches as "1"/"0".
juce::var fieldValue (const SoundField& field, const PresetData& preset)
{
    switch (field.kind)
    {
        case SoundFieldKind::Float:  return (double) field.sendLimit.apply (field.floatIn (preset));
        case SoundFieldKind::Int:    return field.sendLimit.apply (field.intIn (preset));
        case SoundFieldKind::Switch: return ! field.alwaysOff && field.switchIn (preset);
    }

    return {};
}
} // namespace

juce::ValueTree PresetLibrary::presetDataToValueTree (const PresetData& preset) const
{
    juce::ValueTree tree (PresetFileFormat::treeType);

    for (const auto& attribute : getPresetFileAttributes())
    {
        juce::var value;

        switch (attribute.value)
        {
            case PresetFileValue::Name:     value = preset.name; break;
            case PresetFileValue::Category: value = preset.category; break;
            case PresetFileValue::Seed:     value = juce::String ((juce::int64) preset.seed); break;
            case PresetFileValue::Field:    value = fieldValue (*attribute.field, preset); break;
        }

        tree.setProperty (attribute.name, value, nullptr);
    }

    return tree;
}

juce::MemoryBlock makePresetFileContent (const juce::ValueTree& presetTree)
{
    juce::MemoryOutputStream stream;

    if (const auto element = presetTree.createXml())
        element->writeTo (stream, {});

    return stream.getMemoryBlock();
}

juce::File presetFileForName (const juce::File& folder, const juce::String& presetName)
{
    const auto legal = presetName.replaceCharacters ("\r\n", "  ").removeCharacters (charactersLeftOutOfFileNames);
    const juce::String extension (PresetFileFormat::extension);
    auto stem = cutToUtf8Bytes (legal, maxFileNameBytes - (int) extension.getNumBytesAsUTF8());

    // A cut between words drops the space or dot before it, which would end the name the
    // preset is listed under.
    if (stem.length() < legal.length())
        stem = stem.trimCharactersAtEnd (" .\t");

    if (stem.isEmpty())
        stem = PresetFileFormat::defaultFileStem;

    // The file the save of this proposal writes, so that the dialog asks about that one.
    return exactChildFile (folder, PresetFileFormat::savedPresetStem (stem + extension) + extension);
}
