#include "processor/HostStateBlob.h"
#include "text/DecimalNumberText.h"
#include "text/XmlTextCheck.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
// The framework's mark of binary XML, read as a little-endian integer.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

// The parameter tree's root and its PARAM children.
constexpr int stateNestingLevels = 2;

using namespace hostStateNames;

// The parts of the text a restore may keep, as views into it, still escaped.
struct StateText
{
    std::string_view rootTag;
    std::vector<XmlAttributeText> rootAttributes;

    struct Child
    {
        std::string_view id;
        std::optional<std::string_view> value;
    };
    std::vector<Child> childrenWithId;
};

std::optional<std::string_view> firstValueOf (const std::vector<XmlAttributeText>& attributes, std::string_view name)
{
    for (const auto& attribute : attributes)
        if (attribute.name == name)
            return attribute.escapedValue;
    return std::nullopt;
}

juce::String unescaped (std::string_view escaped)
{
    std::string text;
    appendUnescapedXmlText (escaped, text);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// A parameter's value, read here so that the framework never reads its text: the
// framework's reader keeps the exponent in an int, and played 0.5e-4294967296 as 0.5.
// A parameter holds a float, so the text rounds straight to one.
float readParameterValue (std::string_view escaped)
{
    std::string text;
    appendUnescapedXmlText (escaped, text);
    return readDecimalFloat (text);
}

bool isKeptRootAttribute (std::string_view name)
{
    return std::any_of (std::begin (rootAttributes), std::end (rootAttributes),
                        [name] (const juce::Identifier* kept) { return name == kept->toString().toRawUTF8(); });
}

juce::ValueTree buildState (const StateText& parts, const std::function<bool (std::string_view)>& isParameterId)
{
    juce::ValueTree state (juce::String::fromUTF8 (parts.rootTag.data(), (int) parts.rootTag.size()));

    // The framework reads the first of two attributes of one name; so does the restore.
    // Every save writes these texts again: bounded like a preset's name, they keep the
    // saved state within the limits. The name keys a favourite, which stays on one line.
    for (const auto& attribute : parts.rootAttributes)
    {
        if (! isKeptRootAttribute (attribute.name))
            continue;

        const juce::Identifier name (juce::String (attribute.name.data(), attribute.name.size()));
        if (state.hasProperty (name))
            continue;

        const auto text = unescaped (attribute.escapedValue);
        state.setProperty (name, name == currentPresetNameId ? makeSingleLinePresetName (text) : makeBoundedPresetText (text), nullptr);
    }

    if (! isParameterId)
        return state;

    // The parameter state reads the first child naming a parameter, whatever its tag.
    std::set<std::string, std::less<>> seen;
    std::string id;

    for (const auto& child : parts.childrenWithId)
    {
        id.clear();
        appendUnescapedXmlText (child.id, id);

        if (! isParameterId (id) || ! seen.insert (id).second)
            continue;

        juce::ValueTree parameter (parameterType);
        parameter.setProperty (idKey, juce::String::fromUTF8 (id.data(), (int) id.size()), nullptr);
        if (child.value.has_value())
            parameter.setProperty (valueKey, (double) readParameterValue (*child.value), nullptr);
        state.appendChild (parameter, nullptr);
    }

    return state;
}
} // namespace

juce::Result readHostStateBlob (const void* data, size_t sizeInBytes, juce::ValueTree& state,
                                const std::function<bool (std::string_view id)>& isParameterId)
{
    state = {};

    if (data == nullptr || sizeInBytes <= hostStateBlobHeaderBytes
        || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return juce::Result::fail ("not a host state blob (no binary XML header)");

    const auto* bytes = static_cast<const char*> (data);
    const auto declaredLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength == 0 || declaredLength > (size_t) INT_MAX)
        return juce::Result::fail ("not a host state blob (bad text length)");

    // The text ends at its length, the blob's end or a zero byte, whichever comes first;
    // the search for the zero stops just past the size limit.
    const auto* text = bytes + hostStateBlobHeaderBytes;
    const auto available = std::min (declaredLength, sizeInBytes - hostStateBlobHeaderBytes);
    const auto searched = std::min (available, hostStateBlobBytesRead - hostStateBlobHeaderBytes);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, searched));
    const auto textLength = zero != nullptr ? (size_t) (zero - text) : available;

    XmlTextLimits limits;
    limits.maxBytes = maxHostStateTextBytes;
    limits.maxDepth = stateNestingLevels;
    limits.maxAttributesPerElement = maxHostStateAttributesPerElement;
    limits.maxCharacterReferences = maxHostStateCharacterReferences;

    StateText parts;
    const auto collect = [&parts] (int level, std::string_view name, const std::vector<XmlAttributeText>& attributes)
    {
        if (level == 1)
        {
            parts.rootTag = name;
            parts.rootAttributes = attributes;
        }
        else if (const auto id = firstValueOf (attributes, "id"))
        {
            parts.childrenWithId.push_back ({ *id, firstValueOf (attributes, "value") });
        }
    };

    if (const auto checked = checkXmlText (text, textLength, limits, collect); checked.failed())
        return juce::Result::fail ("its XML is refused: " + checked.getErrorMessage());

    const auto rootTag = juce::String::fromUTF8 (parts.rootTag.data(), (int) parts.rootTag.size());
    if (! rootTag.equalsIgnoreCase (hostStateRootTag))
        return juce::Result::fail ("its root element is <" + rootTag + ">, not <" + hostStateRootTag + ">");

    state = buildState (parts, isParameterId);
    return juce::Result::ok();
}
