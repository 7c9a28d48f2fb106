#pragma once

// A home folder of the run's own, so that no user's presets, favourites or settings reach
// a measurement and nothing a run writes reaches theirs. The framework names the user's
// folders from HOME on Linux. A Mac's framework takes them from the account
// (NSHomeDirectory), which HOME does not move; only CFFIXED_USER_HOME does, read once as
// the program starts. There the program is started with CFFIXED_USER_HOME naming a folder
// to use, and each run empties the instrument's folder in it after itself.

#include "FileIdentity.h"
#include "presets/PresetFileFormat.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

class FreshHome
{
public:
    explicit FreshHome (const char* prefix)
    {
        const char* fixed = std::getenv ("CFFIXED_USER_HOME");
        ownsFolder = fixed == nullptr || fixed[0] != '/';

        if (ownsFolder)
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, "", false);
            folder.createDirectory();
        }
        else
        {
            folder = juce::File (juce::String::fromUTF8 (fixed));
        }

        if (const char* home = std::getenv ("HOME"))
            previousHome = home;
        if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"))
            previousConfigHome = configHome;

        // The preset folder lies under XDG_CONFIG_HOME when that is set: it must not be the user's.
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");

        // Everything the instrument keeps in the user's folders, named while HOME is this one's.
        // The framework may name the home through links (a Mac's /var is /private/var).
        const auto frameworkHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        instrumentFolder = PresetFileFormat::userPresetFolder().getParentDirectory();
        inUse = isSameFile (frameworkHome, folder) && instrumentFolder.isAChildOf (frameworkHome)
             && ! instrumentFolder.exists();
    }

    ~FreshHome()
    {
        if (ownsFolder)
            folder.deleteRecursively();
        else if (inUse)
            instrumentFolder.deleteRecursively();

        if (previousHome)
            ::setenv ("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv ("HOME");
        if (previousConfigHome)
            ::setenv ("XDG_CONFIG_HOME", previousConfigHome->c_str(), 1);
    }

    // False, saying why, when the framework's user folders are elsewhere (a Mac started
    // without CFFIXED_USER_HOME) or the instrument's folder is already there: the run must
    // not go on.
    bool confirmInUse (const char* program) const
    {
        if (! inUse)
            std::fprintf (stderr,
                          "%s: the user's folders are in %s, not in a folder of this run's own: on macOS start it with\n"
                          "CFFIXED_USER_HOME naming an empty folder, e.g. CFFIXED_USER_HOME=\"$(mktemp -d)\" %s\n",
                          program,
                          juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toRawUTF8(),
                          program);
        return inUse;
    }

private:
    juce::File folder, instrumentFolder;
    bool ownsFolder = true;
    bool inUse = false;
    std::optional<std::string> previousHome, previousConfigHome;

    JUCE_DECLARE_NON_COPYABLE (FreshHome)
};
