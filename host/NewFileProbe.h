#pragma once

#include "StopSignals.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/types.h>

// An empty file made with an exclusive create where no name was: the file system itself
// answers whether the name is free, never a look-up of it that a mount may answer from
// what it remembers. It is removed when the probe ends, and only while that name is still
// the file made. A stop waits until then, so a stopped run leaves nothing behind.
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

    // Why it was not made: the system's errno, 0 where it was.
    int getError() const noexcept        { return error; }

    juce::File getFile() const      { return juce::File (juce::String::fromUTF8 (path.c_str())); }

    // Removes the file made now, as the destructor would: 0, or the system's errno where it
    // stays (an append-only folder lets files be made there, never removed).
    int remove();

private:
    std::string path;
    dev_t device {};
    ino_t inode {};
    bool made = false, nameTaken = false, removed = false;
    int error = 0;
    std::optional<StopSignals::Hold> hold;

    JUCE_DECLARE_NON_COPYABLE (NewFileProbe)
};
