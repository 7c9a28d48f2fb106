#pragma once

#include <juce_graphics/juce_graphics.h>

// The platform's default typeface, plain, at a height in design-space pixels. The one place
// that knows how this framework version builds a font, so every widget and page asks here.
// JUCE 8 builds fonts from options, which default to its cross-platform metrics; the legacy
// metrics are the ones JUCE 7 measures with, so text keeps its size and place on both.
inline juce::Font editorFont (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, juce::Font::plain).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (height, juce::Font::plain);
#endif
}
