#include "NewFileProbe.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

NewFileProbe::NewFileProbe (const juce::String& pathToMake)
    : path (pathToMake.toStdString()),
      words ("quorind-render probe " + std::to_string (::getpid()) + " "
             + std::to_string (std::chrono::steady_clock::now().time_since_epoch().count()))
{
    hold.emplace();

    // O_EXCL opens nothing that is there, a FIFO or a link included; O_NONBLOCK all the same.
    const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);

    nameTaken = descriptor < 0 && errno == EEXIST;

    if (descriptor >= 0)
    {
        struct stat status {};
        made = ::write (descriptor, words.data(), words.size()) == (ssize_t) words.size()
            && ::fstat (descriptor, &status) == 0;
        device = status.st_dev;
        inode = status.st_ino;
        ::close (descriptor);

        if (! made)
            ::unlink (path.c_str());
    }

    if (! made)
        hold.reset();
}

bool NewFileProbe::isReachedBy (const juce::File& other) const
{
    const auto otherPath = other.getFullPathName();
    struct stat status {};

    if (::stat (otherPath.toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return false;
    if (status.st_dev == device && status.st_ino == inode)
        return true;

    const int descriptor = ::open (otherPath.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;

    std::string read (words.size() + 1, '\0');
    const auto length = ::fstat (descriptor, &status) == 0 && S_ISREG (status.st_mode)
                            ? ::read (descriptor, read.data(), read.size()) : -1;
    ::close (descriptor);

    return length == (ssize_t) words.size() && read.compare (0, words.size(), words) == 0;
}

NewFileProbe::~NewFileProbe()
{
    if (! made)
        return;

    struct stat status {};
    if (::lstat (path.c_str(), &status) == 0 && status.st_dev == device && status.st_ino == inode)
        ::unlink (path.c_str());

    // A stop that came meanwhile goes ahead once the hold ends, with the probe gone.
}
