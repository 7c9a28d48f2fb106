#include "NewFileProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

NewFileProbe::NewFileProbe (const juce::String& pathToMake) : path (pathToMake.toStdString())
{
    hold.emplace();

    // O_EXCL opens nothing that is there, a FIFO or a link included; O_NONBLOCK all the same.
    const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);

    error = descriptor < 0 ? errno : 0;
    nameTaken = error == EEXIST;

    if (descriptor >= 0)
    {
        struct stat status {};
        made = ::fstat (descriptor, &status) == 0;
        error = made ? 0 : errno;
        device = status.st_dev;
        inode = status.st_ino;
        ::close (descriptor);

        if (! made)
            ::unlink (path.c_str());
    }

    if (! made)
        hold.reset();
}

NewFileProbe::~NewFileProbe()
{
    remove();
}

int NewFileProbe::remove()
{
    if (! made || removed)
        return 0;

    removed = true;
    int failure = 0;

    struct stat status {};
    if (::lstat (path.c_str(), &status) == 0 && status.st_dev == device && status.st_ino == inode
        && ::unlink (path.c_str()) != 0)
        failure = errno;

    // A stop that came meanwhile goes ahead once the hold ends, with the probe gone.
    hold.reset();
    return failure;
}
