#pragma once

#include <juce_core/juce_core.h>

#include "text/NameMatching.h"

// Whether two paths lead to one file: the same device and inode where both exist,
// otherwise the same absolute path once the symbolic links along each are followed,
// a link to a file not yet there included, with the names in one folder matched as
// matchingIn says that folder's file system does. Hard links to one file are one file.
bool isSameFile (const juce::File& a, const juce::File& b,
                 NameMatching (*matchingIn) (const juce::File& folder) = nameMatchingIn);

// The absolute path a write to file would reach, with the links along it followed.
juce::String resolvedPath (const juce::File& file);
