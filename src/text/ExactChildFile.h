#pragma once

#include <juce_core/juce_core.h>

// The entry of `folder` named exactly `name`. The framework's getChildFile, File (String),
// getSiblingFile and withFileExtension read a name as a path: a leading "~" names a home
// folder, and "..", "." and "/" move between folders. Here no character has a meaning.
// Gives the empty file for a name that cannot be one entry's (empty, "." or "..", or
// holding a "/"), and for the empty folder.
juce::File exactChildFile (const juce::File& folder, const juce::String& name);

// The entry beside `file` named exactly `name`, as above.
juce::File exactSiblingFile (const juce::File& file, const juce::String& name);
