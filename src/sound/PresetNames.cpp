#include "sound/PresetNames.h"

juce::String makeSingleLinePresetName (const juce::String& name)
{
    return name.replaceCharacters ("\r\n", "  ");
}
