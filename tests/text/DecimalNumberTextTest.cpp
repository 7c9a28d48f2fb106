#include <gtest/gtest.h>

#include "text/DecimalNumberText.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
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

// Rounded once, straight to the float: through a double, a text just below a float's
// halfway point lands on it and rounds to the even float, the wrong one.
TEST (DecimalNumberTextTest, FloatTextsRoundOnceToTheNearestFloat)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const auto aboveOne = std::nextafter (1.0f, 2.0f);

    const std::pair<const char*, float> cases[] {
        { "1.0000000596046447753906250000001", aboveOne },   // just above halfway to the next float
        { "1.000000059604644775390625", 1.0f },              // halfway: the even one
        { "1.0000000596046447753906249999999", 1.0f },
        { "3.4028235677973366e38", FLT_MAX },                // just below halfway past the largest float
        { "-3.4028235677973366e38", -FLT_MAX },
        { "3.4028235677973366163753939545814256844799e38", FLT_MAX },
        { "340282356779733661637539395458142568448", inf },  // the halfway point itself
        { "3.40282356779733661637539395458142568448e38", inf },
        { "-3.40282356779733661637539395458142568448e38", -inf },
        { "3.4028235677973366163753939545814256844801e38", inf },
        { "3.4028235e38", FLT_MAX },
        { "1e39", inf },
        { "1e-46", 0.0f },
        { "-1e-46", -0.0f },
        { "1e-45", FLT_TRUE_MIN },
        { "1e-40", 1e-40f },
        { "  -0.25e1abc", -2.5f },
        { "-0", -0.0f },
        { "-inf", -inf },
        { "abc", 0.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        const auto value = readDecimalFloat (text);
        std::uint32_t valueBits, expectedBits;
        std::memcpy (&valueBits, &value, sizeof value);
        std::memcpy (&expectedBits, &expected, sizeof expected);
        EXPECT_EQ (valueBits, expectedBits) << text << " reads " << value;
    }

    EXPECT_TRUE (std::isnan (readDecimalFloat ("-nan")));
}

namespace
{
// Decimal texts in the shapes that test a reader's rounding and range: long mantissas and
// leading zeros, huge exponents, and the largest, smallest and halfway values of doubles
// and floats written out in full, nudged to either side or cut short.
class DecimalTextMaker
{
public:
    std::string next()
    {
        std::string text;
        if (chance (20))
            text += " \t\n\v\f\r"[pick (6)];
        if (chance (30))
            text += chance (50) ? '-' : '+';

        text += chance (50) ? written() : composed();

        if (chance (30))
            text += tails[pick (std::size (tails))];
        return text;
    }

private:
    static constexpr const char* tails[] { " ", "abc", "e", "e+", "E-", ".", "..5", "e5", "1" };

    std::mt19937_64 random { 37 };

    size_t pick (size_t count) { return (size_t) (random() % count); }
    bool chance (int percent) { return (int) pick (100) < percent; }

    std::string digits (size_t count)
    {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += (char) ('0' + pick (10));
        return text;
    }

    std::string composed()
    {
        auto text = std::string (chance (10) ? pick (400) : 0, '0') + digits (chance (10) ? pick (800) : pick (25));
        if (chance (70))
            text += "." + std::string (chance (15) ? pick (400) : 0, '0') + digits (chance (10) ? pick (800) : pick (25));
        if (chance (60))
        {
            static constexpr const char* signs[] { "", "-", "+" };
            static constexpr const char* far[] { "4294967296", "99999999999999999999", "308", "309", "324", "325", "38", "39", "45", "46" };
            text += std::string (chance (50) ? "e" : "E") + signs[pick (3)]
                    + (chance (50) ? std::string (far[pick (std::size (far))]) : digits (1 + pick (3)));
        }
        return text;
    }

    // A value at an edge, one of its neighbours, or the halfway point between two of them
    // (a float's on either side),
    // as printf writes it: rounded to a few digits or in full (a long double holds a
    // double's halfway point exactly).
    std::string written()
    {
        static constexpr double edges[] { DBL_MAX, DBL_MIN, DBL_TRUE_MIN, FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 1.0, 0.1, 1e23, 0x1p53 };
        static constexpr float floatEdges[] { FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 1.0f, 0.1f };

        auto value = edges[pick (std::size (edges))];
        for (auto steps = pick (3); steps > 0; --steps)
            value = std::nextafter (value, chance (50) ? 0.0 : DBL_MAX);

        long double written = value;
        if (chance (40))
        {
            written = ((long double) value + std::nextafter (value, 0.0)) / 2;
        }
        else if (chance (30))
        {
            // Past the largest float, its neighbour is where the next power of two lies.
            const auto edge = floatEdges[pick (std::size (floatEdges))];
            const long double neighbour = chance (50) ? std::nextafter (edge, 0.0f)
                                          : edge == FLT_MAX ? 0x1p128L : std::nextafter (edge, FLT_MAX);
            written = ((long double) edge + neighbour) / 2;
        }

        char buffer[1200];
        std::snprintf (buffer, sizeof buffer, chance (50) ? "%.*Lg" : "%.*Le", chance (50) ? 1100 : 1 + (int) pick (20), written);
        std::string text = buffer;

        // Just off the halfway point on either side.
        if (chance (30))
        {
            const auto mantissaEnd = std::min (text.find_first_of ("eE"), text.size());
            if (chance (50))
                text.insert (mantissaEnd, "0001");
            else if (mantissaEnd > 2)
                text.erase (mantissaEnd - 1, 1);
        }
        return text;
    }
};
} // namespace

namespace
{
template <typename Number>
bool sameBits (Number a, Number b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

// The C library reads decimal texts exactly, in the "C" locale as here, to a double
// (strtod) and straight to a float (strtof); it also reads hexadecimal and the words for
// infinity and not-a-number, which the tables above cover.
TEST (DecimalNumberTextTest, DecimalTextsReadAsTheCLibraryReadsThem)
{
    const auto cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
    ASSERT_NE (cLocale, (locale_t) nullptr);

    DecimalTextMaker maker;
    int differences = 0;

    const auto report = [&differences] (const std::string& text, const char* reader, double value, double expected)
    {
        if (++differences > 10)
            return;
        char numbers[100];
        std::snprintf (numbers, sizeof numbers, " reads %a as a %s, the C library %a", value, reader, expected);
        ADD_FAILURE() << "\"" << text.substr (0, 80) << (text.size() > 80 ? "...\"" : "\"") << numbers;
    };

    for (int i = 0; i < 30000; ++i)
    {
        const auto text = maker.next();

        const auto expected = strtod_l (text.c_str(), nullptr, cLocale);
        if (const auto value = readDecimalNumber (text); ! sameBits (value, expected))
            report (text, "double", value, expected);

        const auto expectedFloat = strtof_l (text.c_str(), nullptr, cLocale);
        if (const auto value = readDecimalFloat (text); ! sameBits (value, expectedFloat))
            report (text, "float", value, expectedFloat);
    }

    freelocale (cLocale);
    EXPECT_EQ (differences, 0);
}
