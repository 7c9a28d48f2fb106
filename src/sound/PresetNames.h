#pragma once

#include <juce_core/juce_core.h>

// A preset name from a file or a host state as one line: CR and LF become spaces, so
// that a favourites key built from it stays on one line.
juce::String makeSingleLinePresetName (const juce::String& name);
