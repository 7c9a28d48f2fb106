#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The Exciter, Body and String pages' two-by-two panel grid: 18 px in from the page's edges,
// 12 px between panels; top left, top right, bottom left, bottom right.
std::array<juce::Rectangle<int>, 4> pagePanelGrid (int pageWidth, int pageHeight);

// Sets knobs side by side, 10 px apart, each as wide as the room allows up to maxWidth, the
// group centred in the strip from left over width. Integer halves truncate.
void placeKnobRow (const std::vector<juce::Component*>& knobs, int left, int width, int top, int height, int maxWidth);

// Gives a control empty bounds and hides it: the controls a page binds but does not show.
void hideControl (juce::Component& control);

// The live-picture card of an Exciter or Body panel: under the title, 104 px high.
juce::Rectangle<float> panelPictureCardArea (juce::Rectangle<int> panel);
