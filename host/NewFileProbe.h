#pragma once

#include "StopSignals.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/types.h>

// A small file made where nothing was, so that the file system itself can be asked which
// other names reach it. It is removed when the probe ends, and only while that name is
// still the file made. A stop waits until then, so a stopped run leaves nothing behind.
class NewFileProbe
{
public:
    explicit NewFileProbe (const juce::String& path);
    ~NewFileProbe();

    // False where something was already there, or the folder is missing or unwritable.
    bool wasMade() const noexcept   { return made; }

    // Not made because the file system has something under that name, whether or not a
    // look-up of it said so.
    bool wasNameTaken() const noexcept   { return nameTaken; }

    juce::File getFile() const      { return juce::File (juce::String::fromUTF8 (path.c_str())); }

    // Whether other leads to this file: its inode, or else its words, which no other file
    // holds (a FUSE mount may number each name it is asked for apart). A device or a FIFO
    // is never opened.
    bool isReachedBy (const juce::File& other) const;

private:
    std::string path, words;
    dev_t device {};
    ino_t inode {};
    bool made = false, nameTaken = false;
    std::optional<StopSignals::Hold> hold;

    JUCE_DECLARE_NON_COPYABLE (NewFileProbe)
};
