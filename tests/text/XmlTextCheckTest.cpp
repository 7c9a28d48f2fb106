#include <gtest/gtest.h>

#include "text/XmlTextCheck.h"

#include <string>

// Element names in the reasons come out as the UTF-8 they are, not byte by byte.
TEST (XmlTextCheckTest, ReasonsNameElementsAsWritten)
{
    struct Case
    {
        std::string text;
        std::string reason;
    };

    const Case cases[] {
        { "<r><\xC3\xA9l\xC3\xA8ve>", "element <\xC3\xA9l\xC3\xA8ve> is never closed" },
        { "<r></\xC3\xA9l\xC3\xA8ve></r>", "end tag </\xC3\xA9l\xC3\xA8ve> without its element" },
        { "<r><\xC3\xA9l\xC3\xA8ve a=\"1\"", "unfinished tag <\xC3\xA9l\xC3\xA8ve>" },
        { "<\xF0\x9F\x8E\xB5 a=\"1\" b=\"2\"/>", "more than 1 attribute on <\xF0\x9F\x8E\xB5>" },
    };

    XmlTextLimits limits;
    limits.maxAttributesPerElement = 1;

    for (const auto& c : cases)
    {
        const auto result = checkXmlText (c.text.data(), c.text.size(), limits);
        EXPECT_EQ (result.getErrorMessage().toStdString(), c.reason) << c.text;
    }
}

// Each limit reads right whatever its count.
TEST (XmlTextCheckTest, ReasonsCountLimitsInTheirNumber)
{
    const auto attributes = [] (size_t count) { XmlTextLimits limits; limits.maxAttributesPerElement = count; return limits; };
    const auto references = [] (size_t count) { XmlTextLimits limits; limits.maxCharacterReferences = count; return limits; };
    const auto bytes = [] (size_t count) { XmlTextLimits limits; limits.maxBytes = count; return limits; };

    struct Case
    {
        XmlTextLimits limits;
        std::string text;
        std::string reason;
    };

    const std::string threeAttributes = "<r a=\"1\" b=\"2\" c=\"3\"/>";
    const std::string twoReferences = "<r a=\"&amp;&#65;\"/>";

    const Case cases[] {
        { attributes (1), threeAttributes, "more than 1 attribute on <r>" },
        { attributes (2), threeAttributes, "more than 2 attributes on <r>" },
        { references (0), twoReferences, "more than 0 character references" },
        { references (1), twoReferences, "more than 1 character reference" },
        { bytes (1), "<r/>", "more than 1 byte" },
        { bytes (3), "<r/>", "more than 3 bytes" },
    };

    for (const auto& c : cases)
    {
        const auto result = checkXmlText (c.text.data(), c.text.size(), c.limits);
        EXPECT_EQ (result.getErrorMessage().toStdString(), c.reason) << c.text;
    }
}
