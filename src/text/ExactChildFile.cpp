#include "text/ExactChildFile.h"

juce::File exactChildFile (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || name.isEmpty() || name == "." || name == ".." || name.containsChar ('/'))
        return {};

    // A path from the root reads no "~"; the check catches anything else the framework
    // would still read into it.
    const juce::File child (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);

    if (child.getFileName() != name || child.getParentDirectory() != folder)
        return {};

    return child;
}

juce::File exactSiblingFile (const juce::File& file, const juce::String& name)
{
    return exactChildFile (file.getParentDirectory(), name);
}
