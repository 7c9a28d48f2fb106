#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The titled card every detail page draws its sections on. The looks differ only in numbers:
// the standard one (a title, a subtitle on the right, a rule under the header), the same with
// the title across the whole header and no subtitle, the Fx page's and the preset browser's.
enum class ModuleLook
{
    standard,
    titleOnly,
    fx,
    presets
};

void drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                 const juce::String& subtitle, juce::Colour accent, ModuleLook look = ModuleLook::standard);

// The live-picture card inside a module panel. Its tint grows with the amount; each page has
// its own alphas.
struct DisplayCardLook
{
    float startAlpha, startAlphaPerAmount;
    float lateAlpha, lateAlphaPerAmount;
    juce::uint8 outlineAlpha;
};

// Draws the card and returns the content area inside it; an empty area draws nothing and
// comes back unchanged.
juce::Rectangle<float> drawDisplayCard (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent,
                                        float amount, const DisplayCardLook& look);
