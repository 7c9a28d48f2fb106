#pragma once

// A file named on a benchmark's command line: an absolute path as it stands, anything else
// below the current folder. The "./" keeps the framework from reading a leading `~` as a
// home folder, so a name is never more than the name it is.

#include <juce_core/juce_core.h>

inline juce::File fileFromArgument (const char* argument)
{
    const auto text = juce::String::fromUTF8 (argument);
    if (text.startsWithChar ('/'))
        return juce::File (text);

    return juce::File::getCurrentWorkingDirectory().getChildFile ("./" + text);
}
