#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

// As many symbolic links as a path lookup follows before the system calls it a loop.
inline constexpr int maxLinksFollowed = 40;

// The text of the symbolic link at `file`, or nothing where it is none.
juce::String symbolicLinkText (const juce::File& file);

// The file a symbolic link's text names: an absolute text as it is, any other from the
// link's folder, joined by hand (the framework reads a leading "~" as a home folder), with
// its "." and ".." left for the system to follow.
juce::File fileNamedByLinkText (const juce::File& link, const juce::String& text);

// `file`, then each file the symbolic links from it name in turn, as a path lookup follows
// them, at most maxLinksFollowed links: the last is no link unless the system would call
// the chain a loop. `linkTextOf` reads a link's text (symbolicLinkText; a test may stand
// in a file system that looks names up otherwise).
std::vector<juce::File> linkChainFrom (const juce::File& file,
                                       const std::function<juce::String (const juce::File&)>& linkTextOf = symbolicLinkText);
