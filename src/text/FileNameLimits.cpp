#include "text/FileNameLimits.h"

#include <algorithm>
#include <unistd.h>

FileNameLength checkFileNameLength (const juce::File& file, int pathRoom)
{
    if ((int) file.getFileName().getNumBytesAsUTF8() > maxFileNameBytes)
        return FileNameLength::nameTooLong;

    if ((int) file.getFullPathName().getNumBytesAsUTF8() > maxPathBytes - pathRoom)
        return FileNameLength::pathTooLong;

    return FileNameLength::fits;
}

int maxFileNameBytesIn (const juce::File& folder)
{
    const long answer = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return answer > 0 ? (int) std::min (answer, (long) maxFileNameBytes) : maxFileNameBytes;
}

juce::String cutToUtf8Bytes (const juce::String& text, int maxBytes)
{
    const auto start = text.getCharPointer();
    auto end = start;

    while (! end.isEmpty())
    {
        auto next = end;
        ++next;

        if (next.getAddress() - start.getAddress() > maxBytes)
            return juce::String (start, end);

        end = next;
    }

    return text;
}
