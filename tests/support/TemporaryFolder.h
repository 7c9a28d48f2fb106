#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// The folder temporary folders are made in: TMPDIR where it names one absolutely, else /tmp.
inline std::string temporaryFolderBase()
{
    const char* tmpdir = std::getenv ("TMPDIR");
    std::string base = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

// A new folder of its own in that base, never one another process picks at the same time
// (tests run side by side); none when it cannot be made.
inline juce::File makeTemporaryFolder (const char* prefix)
{
    std::string pattern = temporaryFolderBase() + "/" + prefix + "XXXXXX";
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (juce::String::fromUTF8 (pattern.c_str()));
}

// Such a folder for a test's lifetime, removed with all it holds.
class ScratchFolder
{
public:
    explicit ScratchFolder (const char* prefix) : made (makeTemporaryFolder (prefix)) {}
    ~ScratchFolder()
    {
        if (made != juce::File())
            made.deleteRecursively();
    }

    const juce::File& folder() const { return made; }

private:
    juce::File made;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};
