#include "presets/PresetLibrary.h"
#include "presets/PresetFileReader.h"
#include "sound/HostValueLimits.h"
#include "sound/SoundFieldTable.h"
#include "sound/PresetNames.h"
#include "text/DecimalNumberText.h"
#include "text/UnicodeWhiteSpace.h"

#include <cmath>
#include <limits>

namespace
{
// A property as it comes from a file is text; one set in memory may be a number or a
// switch. Both read the same way.
bool holdsNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}

bool isSpaceLikeCLibrary (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Like atoll: leading white space, an optional sign, then decimal digits up to the
// first other character; no digits gives 0. Saturates instead of overflowing.
std::int64_t readWholeNumberText (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (isSpaceLikeCLibrary (*p))
        ++p;

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    constexpr auto limit = (std::uint64_t) std::numeric_limits<std::int64_t>::max() + 1;
    std::uint64_t magnitude = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = magnitude > limit / 10 ? limit
                                           : std::min (limit, magnitude * 10 + (std::uint64_t) (*p - '0'));

    if (negative)
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -(std::int64_t) magnitude;

    return (std::int64_t) std::min (magnitude, limit - 1);
}

std::int64_t toWholeNumber (const juce::var& value)
{
    if (value.isDouble())
    {
        const double number = value;
        if (! std::isfinite (number))
            return 0;
        return (std::int64_t) juce::jlimit (-9.2e18, 9.2e18, number);
    }

    if (holdsNumber (value))
        return (juce::int64) value;

    return readWholeNumberText (value.toString());
}

int readInt (const juce::var* value, int fallback)
{
    if (value == nullptr)
        return fallback;

    const auto number = toWholeNumber (*value);
    return (int) juce::jlimit ((std::int64_t) std::numeric_limits<int>::min(),
                               (std::int64_t) std::numeric_limits<int>::max(), number);
}

// Read as a host state's value is (HostValueLimits): what is no finite float counts as
// missing, since it would reach the parameters and the engine unchecked. A text rounds
// straight to the nearest float, a number set in memory from its double. The record
// keeps a value past its parameter's range; applying holds it there.
float readFloat (const juce::var* value, float fallback)
{
    if (value == nullptr)
        return fallback;

    const HostValueLimits anyFloat { fallback, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max() };

    if (holdsNumber (*value))
        return anyFloat.applyToNumber ((double) *value);

    return anyFloat.apply (readDecimalFloat (value->toString().toStdString()));
}

bool readSwitch (const juce::var* value, bool fallback)
{
    if (value == nullptr)
        return fallback;

    if (holdsNumber (*value))
        return (double) *value != 0.0;

    // Digits after the same white space as the words, the one set.
    const auto word = trimUnicodeWhiteSpace (value->toString());
    return readWholeNumberText (word) != 0 || word.equalsIgnoreCase ("true") || word.equalsIgnoreCase ("yes");
}

std::int64_t readSeed (const juce::var* value, std::int64_t fallback)
{
    return value != nullptr ? toWholeNumber (*value) : fallback;
}

void readField (const SoundField& field, const juce::ValueTree& tree, PresetData& sound)
{
    const auto* value = tree.getPropertyPointer (juce::Identifier (field.identifier));

    switch (field.kind)
    {
        case SoundFieldKind::Float:
        {
            auto& target = field.floatIn (sound);
            target = field.readFromFile ? field.readLimit.apply (readFloat (value, target)) : 0.0f;
            break;
        }
        case SoundFieldKind::Int:
        {
            auto& target = field.intIn (sound);
            target = field.readFromFile ? field.readLimit.apply (readInt (value, target)) : 0;
            break;
        }
        case SoundFieldKind::Switch:
        {
            auto& target = field.switchIn (sound);
            target = field.readFromFile && readSwitch (value, target);
            break;
        }
    }
}
} // namespace

PresetData PresetLibrary::valueTreeToPresetData (const juce::ValueTree& tree) const
{
    PresetData sound;

    const auto* name = tree.getPropertyPointer ("name");
    const auto* category = tree.getPropertyPointer ("category");
    sound.name = name != nullptr ? makeSingleLinePresetName (name->toString()) : sound.name;
    sound.category = category != nullptr ? makeBoundedPresetText (category->toString()) : juce::String ("User");
    sound.seed = readSeed (tree.getPropertyPointer ("seed"), sound.seed);

    for (const auto& field : getSoundFieldTable())
        readField (field, tree, sound);

    return sound;
}
