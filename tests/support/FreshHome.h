#pragma once

// A home folder of the run's own, for the benchmark programs and the tests alike, so that
// nothing they run reads the user's presets, favourites or settings or writes into them.
// It must stand before the first processor: the processor's constructor makes its folder.
//
// On Linux the framework names the home from HOME, and the application-data folder from
// the XDG_CONFIG_HOME line of ~/.config/user-dirs.dirs in that home (not from the
// environment variable of that name); the run gets a new folder under TMPDIR and HOME
// names it. Libraries the editor loads (fontconfig, GTK) do read the XDG_*_HOME variables,
// so those are cleared. A Mac's framework takes the home from the account
// (NSHomeDirectory), which HOME does not move; only CFFIXED_USER_HOME does, read once as
// the program starts. There the program is started with CFFIXED_USER_HOME naming a folder
// to use; that folder is taken here too, wherever the variable is set, so a test takes a
// Mac's way on Linux. The run refuses a home whose instrument folder is already there, and
// afterwards removes that folder and the folders above it that it made (.config/Bexom Audio
// on Linux, Library/Bexom Audio on a Mac), leaving the home as it was.

#include "FileIdentity.h"
#include "presets/PresetFileFormat.h"
#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

// The framework's desktop asks gsettings for the theme and the display scale, and stops
// waiting for it after 200 ms. Its usual settings store, dconf, writes a file under
// $XDG_RUNTIME_DIR or, where that is unset (CI, containers, a root shell), under
// $HOME/.cache: a late child makes a removed home again, or writes in the user's. The
// store in memory answers the same defaults and writes nothing. For the whole program and
// never undone, as such a child may start at any time.
inline void keepSettingsChildrenInMemory()
{
    ::setenv ("GSETTINGS_BACKEND", "memory", 1);
}

class FreshHome
{
public:
    explicit FreshHome (const char* prefix)
    {
        keepSettingsChildrenInMemory();

        const char* fixed = std::getenv ("CFFIXED_USER_HOME");
        ownsFolder = fixed == nullptr || fixed[0] != '/';
        if (ownsFolder)
            home = makeTemporaryFolder (prefix);
        else
            home = juce::File (juce::String::fromUTF8 (fixed));

        for (size_t i = 0; i < std::size (variablesSet); ++i)
            if (const char* value = std::getenv (variablesSet[i]))
                previousValues[i] = value;

        if (home == juce::File())
            return;

        ::setenv (variablesSet[0], home.getFullPathName().toRawUTF8(), 1);
        for (size_t i = 1; i < std::size (variablesSet); ++i)
            ::unsetenv (variablesSet[i]);

        // Everything the instrument keeps in the user's folders, named while HOME is this one's.
        // The framework may name the home through links (a Mac's /var is /private/var).
        const auto frameworkHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        instrumentFolder = PresetFileFormat::userPresetFolder().getParentDirectory();
        inUse = isSameFile (frameworkHome, home) && instrumentFolder.isAChildOf (frameworkHome)
             && ! instrumentFolder.exists();

        if (inUse && ! ownsFolder)
            for (auto folder = instrumentFolder.getParentDirectory();
                 folder.isAChildOf (frameworkHome) && ! folder.exists(); folder = folder.getParentDirectory())
                foldersAboveToMake.add (folder);
    }

    ~FreshHome()
    {
        if (ownsFolder && home != juce::File())
            home.deleteRecursively();
        else if (! ownsFolder)
            removeWhatTheRunMade();

        for (size_t i = 0; i < std::size (variablesSet); ++i)
            if (previousValues[i])
                ::setenv (variablesSet[i], previousValues[i]->c_str(), 1);
            else
                ::unsetenv (variablesSet[i]);
    }

    // False, saying why, when the run has no home of its own (TMPDIR names no folder it can
    // write in), the framework's user folders are elsewhere (a Mac started without
    // CFFIXED_USER_HOME) or the instrument's folder is already there: the run must not go on.
    bool confirmInUse (const char* program) const
    {
        if (inUse)
            return true;

        if (ownsFolder && home == juce::File())
        {
            std::fprintf (stderr,
                          "%s: could not make a home of its own in %s: TMPDIR must name a folder it can write in\n"
                          "(without an absolute TMPDIR, /tmp)\n",
                          program, temporaryFolderBase().c_str());
            return false;
        }

        const auto frameworkHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        if (home != juce::File() && isSameFile (frameworkHome, home))
            std::fprintf (stderr,
                          "%s: %s already holds the instrument's folder: start it with CFFIXED_USER_HOME naming an\n"
                          "empty folder, e.g. CFFIXED_USER_HOME=\"$(mktemp -d)\" %s\n",
                          program, home.getFullPathName().toRawUTF8(), program);
        else
            std::fprintf (stderr,
                          "%s: the user's folders are in %s, not in a folder of this run's own: on macOS start it with\n"
                          "CFFIXED_USER_HOME naming an empty folder, e.g. CFFIXED_USER_HOME=\"$(mktemp -d)\" %s\n",
                          program, frameworkHome.getFullPathName().toRawUTF8(), program);
        return false;
    }

    const juce::File& folder() const { return home; }

    // Leaves the home as a first start finds it, for a run that starts the instrument again.
    void emptyInstrumentFolder() const
    {
        if (inUse)
            instrumentFolder.deleteRecursively();
    }

private:
    // The instrument's folder, then the folders above it that the run made, deepest first, each
    // only while empty: whatever else came into one keeps it and the folders above.
    void removeWhatTheRunMade() const
    {
        emptyInstrumentFolder();
        for (const auto& folder : foldersAboveToMake)
            if (::rmdir (folder.getFullPathName().toRawUTF8()) != 0)
                return;
    }

    // HOME first, then the ones cleared.
    static constexpr const char* variablesSet[] { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME" };

    juce::File home, instrumentFolder;
    juce::Array<juce::File> foldersAboveToMake; // deepest first, none there when the run began
    bool ownsFolder = true;
    bool inUse = false;
    std::optional<std::string> previousValues[std::size (variablesSet)];

    JUCE_DECLARE_NON_COPYABLE (FreshHome)
};
