#pragma once

#include "editor/pages/PageKnob.h"

// One modulation route of the Matrix page: a quick on/off button, the source and target
// boxes and the signed depth knob. The page owns, binds, places and paints it.
struct MatrixRouteRow
{
    static constexpr int numRoutes = 12;

    // Route `routeIndex` 0..11 is route number routeIndex + 1.
    explicit MatrixRouteRow (int routeIndex);

    static juce::Colour routeColour (int routeIndex);

    juce::String title;
    juce::Colour accent;
    juce::TextButton routeButton;
    juce::ComboBox sourceBox;
    juce::ComboBox targetBox;
    PageKnob amountKnob;
    juce::Rectangle<int> bounds; // the row's card on the page; empty until the first layout

    JUCE_DECLARE_NON_COPYABLE (MatrixRouteRow)
};
