/*
 * Paints the framed section cards and the display cards that the pages draw on. drawModule picks a
 * number set for the requested look and draws a shadow, a gradient body, an accent outline and a
 * white inner rim. It then writes the header in that look's own layout. drawDisplayCard draws a
 * smaller card whose tint grows with an amount, and returns the area left for the picture inside
 * it. Both paint straight into the given Graphics and keep no state.
 */
#include "editor/pages/ModulePanel.h"
#include "editor/EditorFont.h"

#include <algorithm>

namespace
{
// Everything about a frame that varies between looks: the inset of the card within the area, the
// shadow drop, the corner radius, the gradient colours and stop, and the outline and rim alpha,
// reduction and size.
struct ModuleNumbers
{
    float inset, shadowOffset, corner;
    juce::uint8 tintAlpha;
    juce::uint32 stop1, stop2, stop3;
    float stop1Position;
    juce::uint8 outlineAlpha;
    float outlineReduction, outlineThickness;
    juce::uint8 rimAlpha;
    float rimReduction, rimCorner;
};

// Standard and titleOnly share one set, and fx differs from it only in the outline and rim.
// Presets has no inset, a deeper shadow and larger corners. Each set is built once, on first use.
const ModuleNumbers& numbersFor (ModuleLook look)
{
    static const ModuleNumbers standard { 0.5f, 3.0f, 12.0f, 0x1a, 0xe617120d, 0xf0140f0c, 0xf0130e0b, 0.42f,
                                          0x47, 0.5f, 1.2f, 0x0f, 2.0f, 10.0f };
    static const ModuleNumbers fx { 0.5f, 3.0f, 12.0f, 0x1a, 0xe617120d, 0xf0140f0c, 0xf0130e0b, 0.42f,
                                    0x42, 0.5f, 1.0f, 0x14, 2.0f, 10.5f };
    static const ModuleNumbers presets { 0.0f, 4.0f, 15.0f, 0x1c, 0xf016110d, 0xfa130e0b, 0xfa120d0a, 0.38f,
                                         0x57, 0.7f, 1.2f, 0x1a, 3.0f, 12.0f };
    switch (look)
    {
        case ModuleLook::fx:      return fx;
        case ModuleLook::presets: return presets;
        case ModuleLook::standard:
        case ModuleLook::titleOnly:
        default:                  return standard;
    }
}

void drawHeaderText (juce::Graphics& g, const juce::String& text, float fontHeight, juce::Colour colour,
                     juce::Rectangle<int> box, juce::Justification justification)
{
    g.setFont (editorFont (fontHeight));
    g.setColour (colour);
    g.drawFittedText (text, box, justification, 1);
}
} // namespace

void drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                 const juce::String& subtitle, juce::Colour accent, ModuleLook look)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Every look except presets stops at an empty area.
    if (look != ModuleLook::presets && (w <= 0 || h <= 0))
        return;

    const auto& n = numbersFor (look);
    const auto r = area.toFloat().reduced (n.inset);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle (r.translated (0.0f, n.shadowOffset), n.corner);

    // The body runs from the accent tint at the top left to stop3 at the bottom right, passing
    // stop1 at the look's position and stop2 at 0.78.
    juce::ColourGradient body (accent.withAlpha (n.tintAlpha), r.getX(), r.getY(),
                               juce::Colour (n.stop3), r.getRight(), r.getBottom(), false);
    body.addColour (n.stop1Position, juce::Colour (n.stop1));
    body.addColour (0.78, juce::Colour (n.stop2));
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, n.corner);

    g.setColour (accent.withAlpha (n.outlineAlpha));
    g.drawRoundedRectangle (r.reduced (n.outlineReduction), n.corner, n.outlineThickness);
    g.setColour (juce::Colours::white.withAlpha (n.rimAlpha));
    g.drawRoundedRectangle (r.reduced (n.rimReduction), n.rimCorner, 1.0f);

    switch (look)
    {
        case ModuleLook::standard:
        case ModuleLook::titleOnly:
        {
            // The header is a 24 px strip 12 px in from each side. For a 400 px card the title
            // gets 188 px on the left and, in the standard look, the subtitle gets the other 188
            // px, right-aligned.
            const int headerWidth = std::max (0, w - 24);
            const int headerHeight = std::min (h, 24);
            const int titleWidth = look == ModuleLook::titleOnly ? headerWidth : headerWidth / 2;
            drawHeaderText (g, title, 11.6f, accent.brighter (0.18f).withAlpha ((juce::uint8) 0xdb),
                            { x + 12, y, titleWidth, headerHeight }, juce::Justification::centredLeft);
            if (look == ModuleLook::standard)
                drawHeaderText (g, subtitle, 10.2f, juce::Colour (0xa8ffffff),
                                { x + 12 + titleWidth, y, headerWidth - titleWidth, headerHeight },
                                juce::Justification::centredRight);
            // A 1 px accent rule 25 px below the card's top, spanning the header width, drawn only
            // when the card is wider than 24 px.
            const float ruleWidth = r.getWidth() - 24.0f;
            if (ruleWidth > 0.0f)
            {
                g.setColour (accent.withAlpha ((juce::uint8) 0x2e));
                g.fillRect (r.getX() + 12.0f, r.getY() + 25.0f, ruleWidth, 1.0f);
            }
            break;
        }
        case ModuleLook::fx:
        {
            // The fx header starts 8 px down and 14 px in and is at most 20 px tall. The subtitle
            // takes at most half the strip, never more than 250 px, at its right end.
            const int headerWidth = std::max (0, w - 28);
            const int headerHeight = std::min (std::max (0, h - 16), 20);
            const int subtitleWidth = std::min (headerWidth / 2, 250);
            // The title spans the whole strip and may run under the subtitle.
            drawHeaderText (g, title, 12.6f, accent.brighter (0.12f).withAlpha ((juce::uint8) 0xeb),
                            { x + 14, y + 8, headerWidth, headerHeight }, juce::Justification::centredLeft);
            drawHeaderText (g, subtitle, 10.0f, juce::Colour (0x94ffffff),
                            { x + 14 + headerWidth - subtitleWidth, y + 8, subtitleWidth, headerHeight },
                            juce::Justification::centredRight);
            break;
        }
        case ModuleLook::presets:
        {
            // The presets header stacks an 18 px title over a subtitle that fills the rest of a 34
            // px band; a card 100 px tall gives 18 px and 16 px.
            const int contentWidth = std::max (0, w - 32);
            const int contentHeight = std::max (0, h - 16);
            const int headerHeight = std::min (contentHeight, 34);
            const int titleHeight = std::min (contentHeight, 18);
            drawHeaderText (g, title, 14.2f, juce::Colour (0xdbffffff),
                            { x + 16, y + 8, contentWidth, titleHeight }, juce::Justification::centredLeft);
            drawHeaderText (g, subtitle, 10.5f, accent.withAlpha ((juce::uint8) 0xa3),
                            { x + 16, y + 8 + titleHeight, contentWidth, headerHeight - titleHeight },
                            juce::Justification::centredLeft);
            break;
        }
    }
}

juce::Rectangle<float> drawDisplayCard (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent,
                                        float amount, const DisplayCardLook& look)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return area;

    g.setColour (juce::Colour (0x61000000));
    g.fillRoundedRectangle (area.translated (0.0f, 2.0f), 13.0f);

    // Tint alphas grow linearly with the amount: with MorphPage's look, amount 0.5 gives a start
    // alpha of 0.0975 and a late alpha of 0.052.
    juce::ColourGradient body (accent.withAlpha (look.startAlpha + look.startAlphaPerAmount * amount),
                               area.getX(), area.getY(), juce::Colour (0xf5120d0a), area.getRight(),
                               area.getBottom(), false);
    body.addColour (0.42, juce::Colour (0xf015110d));
    body.addColour (0.78, accent.withAlpha (look.lateAlpha + look.lateAlphaPerAmount * amount));
    g.setGradientFill (body);
    g.fillRoundedRectangle (area, 13.0f);

    g.setColour (accent.withAlpha (look.outlineAlpha));
    g.drawRoundedRectangle (area.reduced (0.5f), 13.0f, 1.1f);
    g.setColour (juce::Colour (0x0dffffff));
    g.drawRoundedRectangle (area.reduced (2.0f), 11.0f, 1.0f);

    // The content area is inset 10 px left and right and 8 px top and bottom, clamped at zero
    // size; a 15 x 12 card yields an empty area at its inset corner.
    return { area.getX() + 10.0f, area.getY() + 8.0f, std::max (area.getWidth() - 20.0f, 0.0f),
             std::max (area.getHeight() - 16.0f, 0.0f) };
}
