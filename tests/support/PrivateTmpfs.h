#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <string>

#ifdef __linux__
 #include <fcntl.h>
 #include <sched.h>
 #include <sys/mount.h>
 #include <sys/wait.h>
 #include <unistd.h>

// A small tmpfs over a folder, in a mount namespace of its own, so that a test can fill a
// real file system to the last byte without touching the machine's mounts. A child process
// holds the namespace while the object lives; a process started in it (setns) sees the
// tmpfs at the folder's path, and this process reaches it through the holder's root.
// Needs the right to make mounts (root, as CI runs).
class PrivateTmpfs
{
public:
    // `inodes` caps the files and folders it holds, its root included (0: tmpfs's default).
    PrivateTmpfs (const juce::File& folder, int kibibytes, int inodes = 0) : mountPoint (folder.getFullPathName().toStdString())
    {
        const auto options = "size=" + std::to_string (kibibytes) + "k" + (inodes > 0 ? ",nr_inodes=" + std::to_string (inodes) : "");
        int ready[2], release[2];
        if (::pipe2 (ready, O_CLOEXEC) != 0 || ::pipe2 (release, O_CLOEXEC) != 0)
        {
            why = std::string ("pipe: ") + std::strerror (errno);
            return;
        }

        holder = ::fork();
        if (holder == 0)
        {
            // Only system calls from here: this is a copy of a threaded process. The holder
            // keeps no write end of its own, so that the test closing its end lets it go.
            ::close (ready[0]);
            ::close (release[1]);
            int failedStep = 0;
            if (::unshare (CLONE_NEWNS) != 0)
                failedStep = 1;
            else if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                failedStep = 2;
            else if (::mount ("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
                failedStep = 3;

            const int report[2] { failedStep, errno };
            if (::write (ready[1], report, sizeof (report)) != (ssize_t) sizeof (report) || failedStep != 0)
                ::_exit (1);

            char ignored;
            while (::read (release[0], &ignored, 1) < 0 && errno == EINTR)
                ;
            ::_exit (0);
        }

        ::close (ready[1]);
        ::close (release[0]);
        releaseHolder = release[1];

        int report[2] {};
        if (holder < 0 || ::read (ready[0], report, sizeof (report)) != (ssize_t) sizeof (report))
            why = "the process to hold the mount did not start";
        else if (report[0] != 0)
            why = std::string (report[0] == 1 ? "unshare" : report[0] == 2 ? "making / private" : "mounting tmpfs")
                + ": " + std::strerror (report[1]);
        ::close (ready[0]);

        if (why.empty())
        {
            namespaceDescriptor = ::open (("/proc/" + std::to_string (holder) + "/ns/mnt").c_str(), O_RDONLY | O_CLOEXEC);
            if (namespaceDescriptor < 0)
                why = std::string ("opening the mount namespace: ") + std::strerror (errno);
        }
    }

    ~PrivateTmpfs()
    {
        if (namespaceDescriptor >= 0)
            ::close (namespaceDescriptor);
        if (releaseHolder >= 0)
            ::close (releaseHolder);
        if (holder > 0)
            ::waitpid (holder, nullptr, 0);
    }

    // Why it could not be made, or empty.
    const std::string& whyNotMade() const noexcept { return why; }

    // For setns: a process started in it sees the tmpfs at the folder's own path.
    int getNamespace() const noexcept { return namespaceDescriptor; }

    // The folder on the tmpfs, as this process reaches it.
    juce::File reachedFromHere() const
    {
        return juce::File ("/proc/" + juce::String (holder) + "/root" + juce::String::fromUTF8 (mountPoint.c_str()));
    }

private:
    std::string mountPoint;
    std::string why;
    pid_t holder = -1;
    int releaseHolder = -1;
    int namespaceDescriptor = -1;

    PrivateTmpfs (const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator= (const PrivateTmpfs&) = delete;
};
#endif
