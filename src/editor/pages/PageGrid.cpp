/*
 * Lays out the detail pages' two-by-two panel grid, sets rows of knobs side by side, hides unused
 * controls and finds the picture card inside a panel. Each function is a pure calculation from the
 * sizes passed in, apart from setting bounds and visibility on the components it is given.
 */
#include "editor/pages/PageGrid.h"

#include <algorithm>

namespace
{
// One axis of the grid: the first span, the gap and the second span, from the room inside the margins.
struct GridSplit
{
    int first, gap, second;
};

// Halves the room less one 12 px gap and gives the leftover to the second span. For room 964:
// first (964 - 12) / 2 = 476, gap 12, second 964 - 476 - 12 = 476.
GridSplit splitAxis (int room)
{
    const int first = std::min ((room - 12) / 2, room);
    const int gap = std::min (12, room - first);
    return { first, gap, room - first - gap };
}
} // namespace

std::array<juce::Rectangle<int>, 4> pagePanelGrid (int pageWidth, int pageHeight)
{
    const auto columns = splitAxis (std::max (pageWidth - 36, 0));
    const auto rows = splitAxis (std::max (pageHeight - 36, 0));
    // The right column and the bottom row start after the 18 px margin, the first span and the
    // gap.
    const int rightX = 18 + columns.first + columns.gap;
    const int bottomY = 18 + rows.first + rows.gap;
    return { juce::Rectangle<int> (18, 18, columns.first, rows.first),
             juce::Rectangle<int> (rightX, 18, columns.second, rows.first),
             juce::Rectangle<int> (18, bottomY, columns.first, rows.second),
             juce::Rectangle<int> (rightX, bottomY, columns.second, rows.second) };
}

void placeKnobRow (const std::vector<juce::Component*>& knobs, int left, int width, int top, int height, int maxWidth)
{
    const int n = (int) knobs.size();
    if (n == 0)
        return;

    const int gaps = 10 * (n - 1);
    // Each knob takes an equal share of the room left after the 10 px gaps, capped at maxWidth.
    // For three knobs in width 300 with maxWidth 60: gaps 20, share 280 / 3 = 93, so 60.
    const int knobWidth = std::min ((width - gaps) / n, maxWidth);
    // Centres the group: for the example, left + 150 - (180 + 20) / 2 = left + 50.
    int x = left + width / 2 - (n * knobWidth + gaps) / 2;
    for (auto* knob : knobs)
    {
        knob->setBounds (x, top, knobWidth, height);
        x += knobWidth + 10;
    }
}

void hideControl (juce::Component& control)
{
    control.setBounds (0, 0, 0, 0);
    control.setVisible (false);
}

juce::Rectangle<float> panelPictureCardArea (juce::Rectangle<int> panel)
{
    // The card sits 20 px in from each side, and 16 px plus up to 32 px below the panel's top. For
    // a panel 200 high that is 16 + min(172, 32) = 48 px down.
    return juce::Rectangle<int> (panel.getX() + 20, panel.getY() + 16 + std::min (std::max (panel.getHeight() - 28, 0), 32),
                                 std::max (panel.getWidth() - 40, 0), 104)
        .toFloat();
}
