#pragma once

#include <string_view>

// The number at the start of a text, read as the framework's decimal reader reads it, but
// exactly: leading white space, an optional sign, then "nan", "inf" or decimal digits
// with an optional fraction and exponent, up to the first character that does not fit
// ("0x10" reads 0); a text that starts with no number reads 0. Rounded correctly to the
// nearest double. A number too small for a double reads as 0 or the denormal it rounds to,
// one too large as an infinity, however long its exponent (in any text shorter than
// 128 MiB): the framework keeps the exponent in an int, so that "0.5e-4294967296" read
// as 0.5.
double readDecimalNumber (std::string_view text);

// The same read rounded once, straight to the nearest float: a text within a double's
// precision of the halfway point between two floats would otherwise round to the double
// on that point first, then to the even float, which need not be the nearer one.
float readDecimalFloat (std::string_view text);
