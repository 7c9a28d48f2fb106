#include "text/LinkChain.h"

#include <sys/stat.h>

juce::String symbolicLinkText (const juce::File& file)
{
    struct stat status {};

    if (file == juce::File() || ::lstat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISLNK (status.st_mode))
        return {};

    return file.getNativeLinkedTarget();
}

juce::File fileNamedByLinkText (const juce::File& link, const juce::String& text)
{
    if (text.isEmpty())
        return {};

    // As written: the framework would drop "x/.." from a path by its text, where the system
    // goes to the folder that x, perhaps a link, leads to and then to its parent.
    return juce::File::createFileWithoutCheckingPath (
        text.startsWithChar ('/') ? text : juce::File::addTrailingSeparator (link.getParentDirectory().getFullPathName()) + text);
}

std::vector<juce::File> linkChainFrom (const juce::File& file, const std::function<juce::String (const juce::File&)>& linkTextOf)
{
    std::vector<juce::File> chain { file };

    while ((int) chain.size() <= maxLinksFollowed)
    {
        const auto next = fileNamedByLinkText (chain.back(), linkTextOf (chain.back()));

        if (next == juce::File())
            break;

        chain.push_back (next);
    }

    return chain;
}
