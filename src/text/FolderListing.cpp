#include "text/FolderListing.h"
#include "text/ExactChildFile.h"
#include "text/Utf8CString.h"

#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

juce::StringArray namesListedIn (const juce::File& folder)
{
    juce::StringArray names;
    const std::unique_ptr<DIR, int (*) (DIR*)> listing (::opendir (folder.getFullPathName().toRawUTF8()), &::closedir);

    if (listing == nullptr)
        return names;

    while (const auto* entry = ::readdir (listing.get()))
        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0 && isValidUtf8CString (entry->d_name))
            names.add (juce::String::fromUTF8 (entry->d_name));

    return names;
}

std::vector<juce::File> listRegularFilesIn (const juce::File& folder)
{
    std::vector<juce::File> files;

    for (const auto& name : namesListedIn (folder))
    {
        const auto file = exactChildFile (folder, name);
        struct stat status {};

        // stat follows links, so a link to a regular file counts as one.
        if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode))
            files.push_back (file);
    }

    return files;
}
