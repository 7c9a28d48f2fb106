/*
 * Builds one route row's controls with its own accent, number label and a compact signed depth
 * knob.
 */
#include "editor/pages/MatrixRouteRow.h"
#include "editor/QuorindButtonLookAndFeel.h"

#include <array>

namespace
{
// One accent per route, in route order.
constexpr std::array<juce::uint32, MatrixRouteRow::numRoutes> routeColours {
    0xffe79d54, 0xffe09852, 0xffe6ad71, 0xffe9c07b, 0xffe6b460, 0xffd7924e,
    0xffe89e55, 0xffebc27c, 0xffe9c07c, 0xffe6ad71, 0xffe3ab70, 0xffe6bf7a,
};
} // namespace

// Out-of-range indices are clamped, so -1 gets route 1's colour and 20 gets route 12's.
juce::Colour MatrixRouteRow::routeColour (int routeIndex)
{
    return juce::Colour (routeColours[(size_t) juce::jlimit (0, numRoutes - 1, routeIndex)]);
}

// accent is declared before amountKnob, so it is already set when the knob receives it.
MatrixRouteRow::MatrixRouteRow (int routeIndex)
    : title ("ROUTE " + juce::String (routeIndex + 1)),
      accent (routeColour (routeIndex)),
      amountKnob ("Amount", accent, PageKnob::signedPercent)
{
    routeButton.setButtonText ("M" + juce::String (routeIndex + 1));
    routeButton.setComponentID ("primary-action");
    routeButton.setLookAndFeel (&quorindButtonLookAndFeel());
    // Only the page sets the button's state, from the route's depth.
    routeButton.setClickingTogglesState (false);
    amountKnob.setCompact();
}
