#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// A socket's name at `file`, bound and closed again: the name stays until it is removed.
// A socket's address holds a path of at most 103 bytes (107 on Linux), fewer than a test's
// folder under a long TMPDIR has, and a path cut to fit names another file. So a child
// process binds the name alone from within the folder: the test program's working folder,
// which its other threads rely on, never changes. Fails, saying why, where that cannot be.
inline juce::Result makeSocketFile (const juce::File& file)
{
    const std::string folder = file.getParentDirectory().getFullPathName().toStdString();
    const std::string name = file.getFileName().toStdString();

    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    if (name.empty() || name.size() >= sizeof (address.sun_path))
        return juce::Result::fail ("a socket's name of " + juce::String ((int) name.size()) + " bytes does not fit its address");

    std::memcpy (address.sun_path, name.c_str(), name.size() + 1);

    const pid_t child = ::fork();

    if (child < 0)
        return juce::Result::fail ("no child process to bind a socket: " + juce::String (std::strerror (errno)));

    if (child == 0)
    {
        // Async-signal-safe calls alone, as the parent has other threads; errno is the status.
        if (::chdir (folder.c_str()) != 0)
            ::_exit (errno);

        const int descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);

        if (descriptor < 0 || ::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
            ::_exit (errno);

        ::_exit (0);
    }

    int status = 0;
    while (::waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return juce::Result::fail ("the child binding a socket was lost: " + juce::String (std::strerror (errno)));

    if (! WIFEXITED (status))
        return juce::Result::fail ("the child binding a socket ended by signal " + juce::String (WTERMSIG (status)));

    if (WEXITSTATUS (status) != 0)
        return juce::Result::fail ("could not bind a socket at " + file.getFullPathName() + ": "
                                   + juce::String (std::strerror (WEXITSTATUS (status))));

    return juce::Result::ok();
}
