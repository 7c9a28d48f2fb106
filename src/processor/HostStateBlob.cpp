#include "processor/HostStateBlob.h"
#include "presets/XmlTextCheck.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// The framework's mark of binary XML, read as a little-endian integer.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr size_t binaryXmlHeaderBytes = 8;

// The parameter tree's root and its PARAM children.
constexpr int stateNestingLevels = 2;
} // namespace

juce::Result readHostStateBlob (const void* data, size_t sizeInBytes, std::unique_ptr<juce::XmlElement>& xml)
{
    xml.reset();

    if (data == nullptr || sizeInBytes <= binaryXmlHeaderBytes
        || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return juce::Result::fail ("not a host state blob (no binary XML header)");

    const auto* bytes = static_cast<const char*> (data);
    const auto declaredLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength == 0 || declaredLength > (size_t) INT_MAX)
        return juce::Result::fail ("not a host state blob (bad text length)");

    // The text ends at its length, the blob's end or a zero byte, whichever comes first.
    const auto* text = bytes + binaryXmlHeaderBytes;
    const auto available = std::min (declaredLength, sizeInBytes - binaryXmlHeaderBytes);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textLength = zero != nullptr ? (size_t) (zero - text) : available;

    XmlTextLimits limits;
    limits.maxDepth = stateNestingLevels;

    if (const auto checked = checkXmlText (text, textLength, limits); checked.failed())
        return juce::Result::fail ("its XML is refused: " + checked.getErrorMessage());

    auto parsed = juce::parseXML (juce::String::fromUTF8 (text, (int) textLength));

    if (parsed == nullptr)
        return juce::Result::fail ("its XML does not parse");
    if (! parsed->getTagName().equalsIgnoreCase (hostStateRootTag))
        return juce::Result::fail ("its root element is <" + parsed->getTagName() + ">, not <" + hostStateRootTag + ">");

    xml = std::move (parsed);
    return juce::Result::ok();
}
