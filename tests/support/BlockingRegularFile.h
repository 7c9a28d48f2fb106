#pragma once

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The kernel's log is regular by stat and still blocks its reader until data arrives: the
// one such file a test can link to. Readable only by the super-user.
inline constexpr const char* kernelLog = "/proc/kmsg";

// Why no test can link to a file that blocks on read here, or empty when one can.
inline std::string whyNoBlockingRegularFile()
{
    struct stat status {};

    if (::stat (kernelLog, &status) != 0 || ! S_ISREG (status.st_mode))
        return std::string (kernelLog) + " is missing or not a regular file here, and no other file is regular by stat yet blocks on read";

    const int probe = ::open (kernelLog, O_RDONLY | O_NONBLOCK);

    if (probe < 0)
        return std::string (kernelLog) + " cannot be opened (only the super-user may), and no other file is regular by stat yet blocks on read";

    ::close (probe);
    return {};
}
