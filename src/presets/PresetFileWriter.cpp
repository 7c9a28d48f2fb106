#include "presets/PresetFileWriter.h"
#include "presets/PresetFileFormat.h"
#include "sound/SoundFieldTable.h"
#include "presets/PresetLibrary.h"

namespace
{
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
    auto stem = juce::File::createLegalFileName (presetName.replaceCharacters ("\r\n", "  "));

    if (stem.trim().isEmpty())
        stem = PresetFileFormat::defaultFileStem;

    return folder.getChildFile (stem + PresetFileFormat::extension);
}
