#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// The names a folder lists, exactly as it lists them and in its order, whatever each
// names (a link that leads nowhere included); "." and ".." are left out, and so are names
// that are not valid UTF-8: as juce::Strings they would name files that are not there.
// Nothing for a folder that cannot be read.
juce::StringArray namesListedIn (const juce::File& folder);

// The entries of namesListedIn that are regular files or links to them, in the same order.
std::vector<juce::File> listRegularFilesIn (const juce::File& folder);
