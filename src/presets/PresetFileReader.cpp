#include "presets/PresetFileReader.h"
#include "presets/PresetFileFormat.h"
#include "sound/PresetNames.h"
#include "text/RegularFileRead.h"
#include "text/XmlTextCheck.h"

bool hasPresetFileExtension (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (PresetFileFormat::extension);
}

juce::ValueTree readPresetTreeFromFile (const juce::File& file)
{
    const auto text = readRegularTextFile (file, maxPresetFileBytes);

    if (! text.has_value())
        return {};

    // Only a well-formed document without a document type reaches the parser, whose
    // entity expansion recurses. The parser then reads the root element alone.
    XmlTextLimits limits;
    limits.maxBytes = (size_t) maxPresetFileBytes;

    if (checkXmlText (text->toRawUTF8(), text->getNumBytesAsUTF8(), limits).failed())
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
