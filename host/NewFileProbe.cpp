#include "NewFileProbe.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
sigset_t terminatingSignals()
{
    sigset_t signals;
    sigemptyset (&signals);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        sigaddset (&signals, signal);
    return signals;
}
} // namespace

NewFileProbe::NewFileProbe (const juce::String& pathToMake) : path (pathToMake.toStdString())
{
    const auto signals = terminatingSignals();
    pthread_sigmask (SIG_BLOCK, &signals, &signalsBefore);

    // O_EXCL opens nothing that is there, a FIFO or a link included; O_NONBLOCK all the same.
    const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);

    if (descriptor >= 0)
    {
        struct stat status {};
        made = ::fstat (descriptor, &status) == 0;
        device = status.st_dev;
        inode = status.st_ino;
        ::close (descriptor);

        if (! made)
            ::unlink (path.c_str());
    }

    if (! made)
        pthread_sigmask (SIG_SETMASK, &signalsBefore, nullptr);
}

NewFileProbe::~NewFileProbe()
{
    if (! made)
        return;

    struct stat status {};
    if (::lstat (path.c_str(), &status) == 0 && status.st_dev == device && status.st_ino == inode)
        ::unlink (path.c_str());

    // A signal that came meanwhile is delivered now, with the probe gone.
    pthread_sigmask (SIG_SETMASK, &signalsBefore, nullptr);
}
