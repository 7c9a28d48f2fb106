#include "sound/PresetNames.h"
#include "text/TextDecoding.h"

#include <array>

namespace
{
constexpr juce::juce_wchar replacementCharacter = 0xFFFD;
constexpr juce::juce_wchar lastCodePoint = 0x10FFFF;

// The next character, moving past it: a pair of surrogates (text decoded from UTF-16 one
// unit at a time) joined, anything else XML cannot carry replaced.
juce::juce_wchar takeCharacter (juce::CharPointer_UTF8& text)
{
    const auto c = text.getAndAdvance();
    const auto unit = (juce::uint32) c;

    if (isHighSurrogate (unit) && isLowSurrogate ((juce::uint32) *text))
        return (juce::juce_wchar) joinSurrogatePair (unit, (juce::uint32) text.getAndAdvance());

    return isHighSurrogate (unit) || isLowSurrogate (unit) || c > lastCodePoint ? replacementCharacter : c;
}
} // namespace

juce::String makeBoundedPresetText (const juce::String& text)
{
    std::array<juce::juce_wchar, maxPresetTextLength + 1> kept {};  // zero-terminated
    auto remaining = text.getCharPointer();
    size_t length = 0;
    bool changed = false;

    while (! remaining.isEmpty() && length < (size_t) maxPresetTextLength)
    {
        const auto original = *remaining;
        kept[length] = takeCharacter (remaining);
        changed = changed || kept[length] != original;
        ++length;
    }

    // Nearly every text passes as it is and keeps sharing its storage.
    if (! changed && remaining.isEmpty())
        return text;

    return juce::String (juce::CharPointer_UTF32 (kept.data()));
}

juce::String makeSingleLinePresetName (const juce::String& name)
{
    return makeBoundedPresetText (name.containsAnyOf ("\r\n") ? name.replaceCharacters ("\r\n", "  ") : name);
}
