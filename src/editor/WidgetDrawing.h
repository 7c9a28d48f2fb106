#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/UndrawnSliderLookAndFeel.h"

#include <cmath>

// Small pieces the main-surface widgets and looks share: geometry in their angle convention
// (degrees from pointing right, clockwise on screen), strokes with round ends, and the
// invisible rotary slider each widget keeps as its value model.
namespace widgetdrawing
{
inline juce::Point<float> direction (float degrees)
{
    const auto radians = juce::degreesToRadians (degrees);
    return { std::cos (radians), std::sin (radians) };
}

// A rectangle whose negative sizes count as zero.
inline juce::Rectangle<float> ellipseBox (float x, float y, float width, float height)
{
    return { x, y, juce::jmax (0.0f, width), juce::jmax (0.0f, height) };
}

// Reduced by d on every side (expanded for a negative d), never below zero in size.
inline juce::Rectangle<float> reducedBy (juce::Rectangle<float> r, float d)
{
    return ellipseBox (r.getX() + d, r.getY() + d, r.getWidth() - 2.0f * d, r.getHeight() - 2.0f * d);
}

// Runs draw under the clip narrowed to shapeBounds. The software renderer sizes each fill's
// coverage table to the clip's height, not the shape's: a small shape under a tall clip pays
// for the whole clip. Cutting rows away changes no pixel, but the table moves an edge beyond
// its right side onto its last pixel, so the narrowed clip must leave the shape whole across:
// where the clip is a list of rectangles whose part around the shape cuts it, the shape is
// drawn under the clip as it was. Only for scaled or translated drawing: under a rotation the
// narrowed clip would become a path.
template <typename Draw>
void drawWithinBounds (juce::Graphics& g, juce::Rectangle<float> shapeBounds, Draw&& draw)
{
    // A user unit for rounding the clip to whole units, a device pixel for anti-aliased edges.
    const float devicePixel = 1.0f / juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    const auto mustStayWhole = shapeBounds.expanded (1.0f + devicePixel);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        if (! g.reduceClipRegion (shapeBounds.expanded (1.0f + 2.0f * devicePixel).getSmallestIntegerContainer()))
            return; // nothing of the shape is visible

        const auto clip = g.getClipBounds().toFloat();
        if (clip.getX() <= mustStayWhole.getX() && clip.getRight() >= mustStayWhole.getRight())
        {
            draw();
            return;
        }
    }
    draw();
}

inline juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// A pointer: its shadow dropped by shadowDrop, then the segment itself.
inline void drawShadowedSegment (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float shadowDrop,
                                 float shadowThickness, juce::Colour shadowColour, float thickness, juce::Colour colour)
{
    juce::Path shadow, segment;
    shadow.startNewSubPath (from.translated (0.0f, shadowDrop));
    shadow.lineTo (to.translated (0.0f, shadowDrop));
    segment.startNewSubPath (from);
    segment.lineTo (to);
    g.setColour (shadowColour);
    g.strokePath (shadow, roundStroke (shadowThickness));
    g.setColour (colour);
    g.strokePath (segment, roundStroke (thickness));
}

// Rotary, dragged either way, no text box, nothing of its own drawn.
inline void makeInvisibleRotary (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    slider.setLookAndFeel (&undrawnSliderLookAndFeel());
}
} // namespace widgetdrawing
