#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <vector>

// The render command with tests/host/RenderCallShim.c preloaded: held inside, or failing,
// the first call of a kind on a file whose name matches, as a slow or failing disk would.
// Only where the build made the shim (Linux).
#ifdef QUORIND_RENDER_CALL_SHIM
struct RenderCallShim
{
    std::string call;     // open, write, fwrite, fsync, close or rename
    std::string name;     // a pattern for the file's name, the path's last part
    std::string action;   // pause, fail:ERRNO or occupy
    juce::File folder;    // where the pause is told and released
    juce::File log {};    // where every such call is logged, if anywhere
    std::string holdBack {};   // WAY:MILLISECONDS: the thread that takes a signal that way is held back

    juce::File pausedFile() const  { return folder.getChildFile ("paused"); }
    juce::File releaseFile() const { return folder.getChildFile ("release"); }

    // Made once the command's poll finds a stop signal pending, and once it takes one (this
    // one holding the way it took it by).
    juce::File signalSeenFile() const  { return folder.getChildFile ("seen"); }
    juce::File signalTakenFile() const { return folder.getChildFile ("taken"); }

    // Whether the thread that waits for stop signals has met the one sent.
    bool hasMetTheSignal() const { return signalSeenFile().exists() || signalTakenFile().exists(); }

    // After a preload of the test's own, if any (a sanitizer's runtime comes first).
    std::vector<std::string> environment() const
    {
        const char* preloaded = std::getenv ("LD_PRELOAD");
        const std::string preload = (preloaded != nullptr && *preloaded != '\0' ? std::string (preloaded) + " " : std::string())
                                  + QUORIND_RENDER_CALL_SHIM;

        std::vector<std::string> variables { "LD_PRELOAD=" + preload,
                                             "QUORIND_SHIM_CALL=" + call,
                                             "QUORIND_SHIM_NAME=" + name,
                                             "QUORIND_SHIM_ACTION=" + action,
                                             "QUORIND_SHIM_PAUSED=" + pausedFile().getFullPathName().toStdString(),
                                             "QUORIND_SHIM_RELEASE=" + releaseFile().getFullPathName().toStdString(),
                                             "QUORIND_SHIM_SIGNALS=" + folder.getFullPathName().toStdString(),
                                             "QUORIND_SHIM_HOLD_BACK=" + holdBack };
        if (log != juce::File())
            variables.push_back ("QUORIND_SHIM_LOG=" + log.getFullPathName().toStdString());
        return variables;
    }
};
#endif
