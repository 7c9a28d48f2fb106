#include <gtest/gtest.h>

#include "text/DecimalNumberText.h"

#include <cmath>
#include <limits>
#include <string>

TEST (DecimalNumberTextTest, TextsReadAsTheNumberTheyStartWith)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const auto zeros = std::string (400, '0');

    struct Case
    {
        std::string text;
        double expected;
    };

    const Case cases[] {
        { "0.5", 0.5 },
        { "0.30000001192092896", 0.30000001192092896 },
        { "  -0.25e1", -2.5 },
        { "\t\n\v\f\r7", 7 },
        { "+7", 7 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "0.5abc", 0.5 },
        { "1 2", 1 },
        { "1e", 1 },
        { "1e+", 1 },
        { "2E-3", 0.002 },
        { "1.7976931348623157e308", std::numeric_limits<double>::max() },
        { "4.9406564584124654e-324", std::numeric_limits<double>::denorm_min() },
        { "1e-320", 1e-320 },
        // Below the smallest denormal: 0, however far.
        { "2e-324", 0 },
        { "1e-400", 0 },
        { "0.5e-4294967296", 0 },
        { "-0.5e-4294967296", 0 },
        { "0.5e-4294967295", 0 },
        { "1e-99999999999999999999999999", 0 },
        { "0." + zeros + "1", 0 },
        // Beyond the largest double: an infinity, however far.
        { "1e309", inf },
        { "-1e309", -inf },
        { "0.5e4294967296", inf },
        { "0.5e4294967295", inf },
        { "1" + zeros, inf },
        // A long mantissa and an exponent that bring each other back into range.
        { "0." + zeros + "1e400", 0.1 },
        { "1" + zeros + "e-400", 1 },
        { "nan", std::nan ("") },
        { "-NaN", std::nan ("") },
        { "inf", inf },
        { "-Infinity", -inf },
        // No number at the start: 0.
        { "", 0 },
        { "abc", 0 },
        { ".", 0 },
        { "-", 0 },
        { "+-1", 0 },
        { "--1", 0 },
        { "0x10", 0 },
        { "0x1p4", 0 },
        { "e5", 0 },
        { "\xC2\xA0" "1", 0 },
    };

    for (const auto& c : cases)
    {
        const auto text = c.text.size() > 40 ? c.text.substr (0, 20) + "..." + c.text.substr (c.text.size() - 10) : c.text;
        const auto value = readDecimalNumber (c.text);

        if (std::isnan (c.expected))
        {
            EXPECT_TRUE (std::isnan (value)) << text;
        }
        else
        {
            EXPECT_EQ (value, c.expected) << text;
        }
    }
}
