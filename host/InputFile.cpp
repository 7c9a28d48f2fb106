#include "InputFile.h"
#include "text/RegularFileRead.h"

#include <sys/stat.h>

juce::Result checkInputFile (const juce::File& file, const juce::String& role, juce::int64 maxBytes)
{
    const auto name = file.getFullPathName();
    struct stat status {};

    if (::stat (name.toRawUTF8(), &status) != 0 || S_ISDIR (status.st_mode))
        return juce::Result::fail (role + " not found: " + name);

    if (! S_ISREG (status.st_mode))
        return juce::Result::fail (role + " " + name + " is not a regular file");

    if ((juce::int64) status.st_size > maxBytes)
        return juce::Result::fail (role + " " + name + " is larger than " + juce::String (maxBytes / (1024 * 1024)) + " MiB");

    return juce::Result::ok();
}

juce::Result readInputFile (const juce::File& file, const juce::String& role, juce::int64 maxBytes,
                            juce::MemoryBlock& bytes)
{
    if (const auto checked = checkInputFile (file, role, maxBytes); checked.failed())
        return checked;

    auto content = readRegularFile (file, maxBytes);

    if (! content.has_value())
    {
        // Checked again to say what changed; a file that only could not be read says so.
        if (const auto checked = checkInputFile (file, role, maxBytes); checked.failed())
            return checked;
        return juce::Result::fail ("cannot read " + role + " " + file.getFullPathName());
    }

    bytes = std::move (*content);
    return juce::Result::ok();
}
