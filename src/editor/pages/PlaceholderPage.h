#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuorindHalvoAudioProcessor;

// Stands in for a detail page that is not built yet: an empty, transparent component of the
// design size, so the editor's layout, ordering and teardown already treat it as a page.
class PlaceholderPage : public juce::Component
{
public:
    explicit PlaceholderPage (QuorindHalvoAudioProcessor&)
    {
        setOpaque (false);
        setSize (1180, 720);
    }
};
