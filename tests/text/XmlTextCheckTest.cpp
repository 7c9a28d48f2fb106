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
        { "<\xF0\x9F\x8E\xB5 a=\"1\" b=\"2\"/>", "more than 1 attributes on <\xF0\x9F\x8E\xB5>" },
    };

    XmlTextLimits limits;
    limits.maxAttributesPerElement = 1;

    for (const auto& c : cases)
    {
        const auto result = checkXmlText (c.text.data(), c.text.size(), limits);
        EXPECT_EQ (result.getErrorMessage().toStdString(), c.reason) << c.text;
    }
}
