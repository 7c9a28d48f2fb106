#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Tells the user that a preset action failed, in a box that closes with OK; returns at once.
void showPresetWarning (const juce::String& title, const juce::String& message, juce::Component* associatedComponent);
