#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// The name under which the folder lists the entry that `file` reaches, when the folder
// has no entry of exactly the file's name: on a file system that matches names without
// case or Unicode normalisation (a Mac's, by default) "pad" reaches "Pad". Nothing when
// the file reaches no entry or the folder lists its own name, or the entry's name is
// not valid UTF-8.
std::optional<juce::String> listedNameOf (const juce::File& file);
