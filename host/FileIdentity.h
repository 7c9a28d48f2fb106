#pragma once

#include <juce_core/juce_core.h>

// How a folder's file system matches names: byte for byte, or ignoring the case of
// letters (a Mac's by default).
enum class NameMatching { exact, ignoringCase };

// What the system says of the folder's file system (macOS does, through pathconf);
// exact where it cannot say.
NameMatching nameMatchingIn (const juce::File& folder);

// Whether two paths lead to one file: the same device and inode where both exist,
// otherwise the same absolute path once the symbolic links along each are followed,
// a link to a file not yet there included, with the names in one folder matched as
// matchingIn says that folder's file system does. Hard links to one file are one file.
bool isSameFile (const juce::File& a, const juce::File& b,
                 NameMatching (*matchingIn) (const juce::File& folder) = nameMatchingIn);

// The absolute path a write to file would reach, with the links along it followed.
juce::String resolvedPath (const juce::File& file);
