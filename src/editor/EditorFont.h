#pragma once

#include <juce_graphics/juce_graphics.h>

// The platform's default typeface, plain, at a height in design-space pixels. The one place
// that knows how this framework version builds a font, so every widget and page asks here.
inline juce::Font editorFont (float height)
{
    return juce::Font (height, juce::Font::plain);
}
