#pragma once

#include <juce_core/juce_core.h>

// The most characters (code points) a preset's name or category keeps: far more than a
// person types, and few enough that a host state carrying them stays small (the state
// reader's limits follow from it).
inline constexpr int maxPresetTextLength = 256;

// A preset's name or category from outside as the instrument keeps it: cut to
// maxPresetTextLength whole characters, a surrogate pair joined into its character and a
// code point XML cannot carry (a lone surrogate, anything above U+10FFFF) replaced by
// U+FFFD, so that every text kept is one a saved state carries and its restore accepts.
juce::String makeBoundedPresetText (const juce::String& text);

// A preset name from a file or a host state as one line: CR and LF become spaces, so
// that a favourites key built from it stays on one line; bounded as above.
juce::String makeSingleLinePresetName (const juce::String& name);
