#include "text/NameMatching.h"

#include <unistd.h>

#if defined(__linux__)
 #include <fcntl.h>
 #include <linux/fs.h>
 #include <sys/ioctl.h>
#endif

#if defined(FS_CASEFOLD_FL)
static_assert (FS_CASEFOLD_FL == casefoldInodeFlag, "the kernel's casefold flag");
#endif

FolderCaseAnswers folderCaseAnswersOf (const juce::File& folder)
{
    FolderCaseAnswers answers;
    const auto* path = folder.getFullPathName().toRawUTF8();

#if defined(_PC_CASE_SENSITIVE)
    if (const auto answer = ::pathconf (path, _PC_CASE_SENSITIVE); answer >= 0)
        answers.caseSensitive = answer;
#endif

#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    // Non-blocking and only a folder: a FIFO or a device under that name is never waited on.
    if (const auto descriptor = ::open (path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC); descriptor >= 0)
    {
        int flags = 0; // the kernel reads and writes an int, whatever the request's type says
        if (::ioctl (descriptor, FS_IOC_GETFLAGS, &flags) == 0)
            answers.inodeFlags = flags;
        ::close (descriptor);
    }
#endif

    juce::ignoreUnused (path);
    return answers;
}

NameMatching nameMatchingFrom (const FolderCaseAnswers& answers)
{
    // pathconf gives 0 only where the file system ignores case; one that cannot say keeps it.
    if (answers.caseSensitive == 0L)
        return NameMatching::ignoringCase;

    if (answers.inodeFlags && (*answers.inodeFlags & casefoldInodeFlag) != 0)
        return NameMatching::ignoringCase;

    return NameMatching::exact;
}

NameMatching nameMatchingIn (const juce::File& folder)
{
    return nameMatchingFrom (folderCaseAnswersOf (folder));
}
