#include "text/DecimalNumberText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace
{
bool isSpace (char c)   { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit (char c)   { return c >= '0' && c <= '9'; }

bool startsWithWordIgnoringCase (std::string_view text, std::string_view lowerCaseWord)
{
    return text.size() >= lowerCaseWord.size()
           && std::equal (lowerCaseWord.begin(), lowerCaseWord.end(), text.begin(),
                          [] (char lower, char c) { return lower == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
}

// Whether a number that from_chars found outside a double's range lies beyond its largest
// value rather than below its smallest: where its first significant digit stands, moved by
// its exponent, tells them apart. `number` is what from_chars read: digits, an optional
// fraction, an optional exponent.
bool liesBeyondLargestDouble (std::string_view number)
{
    long long digitsBeforePoint = 0, zerosAfterPoint = 0;
    bool significant = false, afterPoint = false;
    size_t i = 0;

    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i)
    {
        if (number[i] == '.')
        {
            afterPoint = true;
        }
        else if (significant || number[i] != '0')
        {
            significant = true;
            digitsBeforePoint += afterPoint ? 0 : 1;
        }
        else if (afterPoint)
        {
            ++zerosAfterPoint;
        }
    }

    const auto firstDigitPower = digitsBeforePoint > 0 ? digitsBeforePoint - 1 : -(zerosAfterPoint + 1);

    // Far past any power a text within memory can move back.
    constexpr long long exponentCap = 1LL << 50;
    long long exponent = 0;
    bool negativeExponent = false;

    if (i < number.size())
    {
        ++i;
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            negativeExponent = number[i++] == '-';

        for (; i < number.size(); ++i)
            exponent = std::min (exponentCap, exponent * 10 + (number[i] - '0'));
    }

    return firstDigitPower + (negativeExponent ? -exponent : exponent) > 0;
}
} // namespace

double readDecimalNumber (std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && isSpace (text[start]))
        ++start;

    const bool negative = start < text.size() && text[start] == '-';
    if (start < text.size() && (text[start] == '-' || text[start] == '+'))
        ++start;

    const auto rest = text.substr (start);
    const double sign = negative ? -1.0 : 1.0;

    if (startsWithWordIgnoringCase (rest, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (startsWithWordIgnoringCase (rest, "inf"))
        return sign * std::numeric_limits<double>::infinity();

    // from_chars would take a second sign, and hexadecimal only with its own format.
    if (rest.empty() || ! (isDigit (rest[0]) || rest[0] == '.'))
        return 0.0;

    double value = 0.0;
    const auto [end, error] = std::from_chars (rest.data(), rest.data() + rest.size(), value, std::chars_format::general);

    if (error == std::errc::invalid_argument)
        return 0.0;

    if (error == std::errc::result_out_of_range)
        value = liesBeyondLargestDouble (rest.substr (0, (size_t) (end - rest.data()))) ? std::numeric_limits<double>::infinity()
                                                                                         : 0.0;

    return sign * value;
}
