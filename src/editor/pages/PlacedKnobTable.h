#pragma once

#include "editor/pages/PageKnob.h"

#include <algorithm>
#include <array>
#include <vector>

// A row of a page's knob table: the knob, its parameter, and the panel whose row it stands in
// with its place from the left (from 1); a page's own enumeration names its panels.
template <typename Panel>
struct PlacedKnobRow
{
    const char* caption;
    const char* parameterId;
    PageKnob::ValueStyle style;
    juce::uint32 accent;
    Panel panel;
    int place;
};

// The knobs of one panel, left to right.
template <typename Panel, size_t numKnobs>
std::vector<juce::Component*> knobsInPanel (std::array<PageKnob, numKnobs>& knobs,
                                            const std::array<PlacedKnobRow<Panel>, numKnobs>& table, Panel panel)
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < numKnobs; ++i)
        if (table[i].panel == panel)
            rows.push_back (i);
    std::stable_sort (rows.begin(), rows.end(), [&] (size_t a, size_t b) { return table[a].place < table[b].place; });

    std::vector<juce::Component*> inPanel;
    for (auto row : rows)
        inPanel.push_back (&knobs[row]);
    return inPanel;
}

// The knobs without a panel get empty bounds and hide; the placed ones show.
template <typename Panel, size_t numKnobs>
void showOnlyPlacedKnobs (std::array<PageKnob, numKnobs>& knobs, const std::array<PlacedKnobRow<Panel>, numKnobs>& table,
                          Panel unplaced)
{
    for (size_t i = 0; i < numKnobs; ++i)
        if (table[i].panel == unplaced)
        {
            knobs[i].setBounds (0, 0, 0, 0);
            knobs[i].setVisible (false);
        }
    for (size_t i = 0; i < numKnobs; ++i)
        if (table[i].panel != unplaced)
            knobs[i].setVisible (true);
}
