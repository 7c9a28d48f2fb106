#include "text/DecimalNumberText.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <limits>
#include <system_error>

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

template <typename Number>
Number readDecimal (std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && isSpace (text[start]))
        ++start;

    const bool negative = start < text.size() && text[start] == '-';
    if (start < text.size() && (text[start] == '-' || text[start] == '+'))
        ++start;

    const auto rest = text.substr (start);
    const auto withSign = [negative] (Number value) { return negative ? -value : value; };

    if (startsWithWordIgnoringCase (rest, "nan"))
        return std::numeric_limits<Number>::quiet_NaN();
    if (startsWithWordIgnoringCase (rest, "inf"))
        return withSign (std::numeric_limits<Number>::infinity());

    // The parser would take a second sign.
    if (rest.empty() || ! (isDigit (rest[0]) || rest[0] == '.'))
        return 0;

    // Not std::from_chars: Apple's standard library lacks it for floating point. Rounded
    // correctly, as from_chars is; past either end of the type's range fast_float 3.9 gives
    // an infinity or 0 (or the denormal the number rounds to), which later versions also
    // flag as out of range.
    Number value = 0;
    const auto result = fast_float::from_chars (rest.data(), rest.data() + rest.size(), value, fast_float::chars_format::general);

    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)
        return 0;

    return withSign (value);
}
} // namespace

double readDecimalNumber (std::string_view text)
{
    return readDecimal<double> (text);
}

float readDecimalFloat (std::string_view text)
{
    return readDecimal<float> (text);
}
