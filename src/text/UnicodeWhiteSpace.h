#pragma once

#include <juce_core/juce_core.h>

// White space as Unicode's White_Space property has it, the same in every locale. The
// framework's trim asks the C library (iswspace), which in the "C" locale knows only the
// ASCII white space and in glibc's UTF-8 locales adds U+1680, U+2000..U+200A (not U+2007),
// U+2028, U+2029, U+205F and U+3000; a host may set either. A text that keys something
// stored, or is read back from a file, is trimmed with this set: since it holds every
// character either locale trims, a key an earlier build trimmed under either trims to the
// same key again.
bool isUnicodeWhiteSpace (juce::juce_wchar c) noexcept;

juce::String trimUnicodeWhiteSpace (const juce::String& text);
juce::String trimUnicodeWhiteSpaceAtStart (const juce::String& text);
