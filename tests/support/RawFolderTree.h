#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// Folders whose names are not UTF-8, which the framework leaves out of its listings (and so
// out of its recursive deletes), handled by their raw names.

inline void makeRawFolder (const std::string& path)
{
    ASSERT_EQ (::mkdir (path.c_str(), 0700), 0) << path;
}

inline void collectRawFolderTree (const std::string& folder, const std::string& prefix, std::vector<std::string>& entries)
{
    DIR* listing = ::opendir (folder.c_str());
    if (listing == nullptr)
        return;

    while (const auto* entry = ::readdir (listing))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;

        struct stat status {};
        const auto path = folder + "/" + name;
        const bool isFolder = ::lstat (path.c_str(), &status) == 0 && S_ISDIR (status.st_mode);
        entries.push_back (prefix + name + (isFolder ? "/" : ""));

        if (isFolder)
            collectRawFolderTree (path, prefix + name + "/", entries);
    }

    ::closedir (listing);
}

// Every entry below the folder by its raw relative path, folders ending in '/', sorted.
inline std::vector<std::string> rawFolderTree (const std::string& folder)
{
    std::vector<std::string> entries;
    collectRawFolderTree (folder, {}, entries);
    std::sort (entries.begin(), entries.end());
    return entries;
}

// Removes the path and everything below it, without following links.
inline void removeRawTree (const std::string& path)
{
    ::nftw (path.c_str(), [] (const char* entry, const struct stat*, int, struct FTW*) { return ::remove (entry); },
            16, FTW_DEPTH | FTW_PHYS);
}
