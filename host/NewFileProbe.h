#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <string>
#include <sys/types.h>

// An empty file made where nothing was, so that the file system itself can be asked which
// other names reach it. It is removed when the probe ends, and only while that name is
// still the file made. Signals that end the program wait until then, so an interrupted run
// leaves nothing behind.
class NewFileProbe
{
public:
    explicit NewFileProbe (const juce::String& path);
    ~NewFileProbe();

    // False where something was already there, or the folder is missing or unwritable.
    bool wasMade() const noexcept   { return made; }

    juce::File getFile() const      { return juce::File (juce::String::fromUTF8 (path.c_str())); }

private:
    std::string path;
    dev_t device {};
    ino_t inode {};
    bool made = false;
    sigset_t signalsBefore {};

    JUCE_DECLARE_NON_COPYABLE (NewFileProbe)
};
