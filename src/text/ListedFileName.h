#pragma once

#include <juce_core/juce_core.h>
#include <optional>

#include "text/NameMatching.h"

// The name under which the folder stores the entry that `file` reaches, as the file system
// tells it (on a Mac getattrlist's ATTR_CMN_NAME; elsewhere the folder's one entry that is
// this file), never by comparing names. Nothing when `file` reaches no entry, the stored
// name is not valid UTF-8, or the file has several names (hard links): which of them a path
// reaches cannot be told then, and a replacement leaves the others with the old content.
std::optional<juce::String> storedEntryName (const juce::File& file);

// What a look-up of a listed name asks the system, each answer an input a test can set.
struct FolderNaming
{
    NameMatching (*matchingIn) (const juce::File& folder) = nameMatchingIn;
    std::optional<juce::String> (*storedNameOf) (const juce::File& file) = storedEntryName;
};

// The name under which the folder lists the entry that `file` reaches, where that is
// another name than the file's own: only a folder that ignores case has one ("pad" reaches
// "Pad" there), and only there is the system asked.
std::optional<juce::String> listedNameOf (const juce::File& file, const FolderNaming& naming = {});
