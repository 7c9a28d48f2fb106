#include "presets/PresetFileReader.h"
#include "presets/PresetFileFormat.h"
#include "presets/SafeFileRead.h"
#include "sound/PresetNames.h"

namespace
{
// JUCE's parser takes a document that stops right after an attribute's closing quote
// as complete; a finished document always ends in '>'.
bool endsLikeFinishedDocument (const juce::String& text)
{
    return text.trimEnd().endsWithChar ('>');
}
} // namespace

bool hasPresetFileExtension (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (PresetFileFormat::extension);
}

juce::ValueTree readPresetTreeFromFile (const juce::File& file)
{
    const auto text = readRegularTextFile (file, maxPresetFileBytes);

    if (! text.has_value() || ! endsLikeFinishedDocument (*text))
        return {};

    juce::XmlDocument document (*text);

    if (const auto root = document.getDocumentElement (true))
        return juce::ValueTree::fromXml (*root);

    return {};
}

void completeNameAndCategoryFromFile (PresetData& sound, const juce::File& file)
{
    if (sound.name.isEmpty())
        sound.name = makeSingleLinePresetName (file.getFileNameWithoutExtension());

    if (sound.category.isEmpty())
        sound.category = PresetFileFormat::userCategory;
}
