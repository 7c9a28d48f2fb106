#pragma once

#include <unistd.h>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

// File permissions bind every user but the super-user, whom the system lets past them. A
// test of what a refused permission does holds one of these: as the super-user on Linux,
// which keeps capabilities per thread, it takes the capabilities that pass permissions
// from the calling thread's effective set while it lives, so that they bind there too.
// holds() says whether permissions bind the calling thread.
class PermissionsBindThisThread
{
public:
    PermissionsBindThisThread()
    {
        if (::geteuid() != 0)
        {
            binding = true;
            return;
        }

#ifdef __linux__
        if (::syscall (SYS_capget, &header, saved) != 0)
            return;

        __user_cap_data_struct reduced[2] { saved[0], saved[1] };
        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
            reduced[CAP_TO_INDEX (capability)].effective &= ~CAP_TO_MASK (capability);

        reducedHere = ::syscall (SYS_capset, &header, reduced) == 0;
        binding = reducedHere;
#endif
    }

    ~PermissionsBindThisThread()
    {
#ifdef __linux__
        if (reducedHere)
            ::syscall (SYS_capset, &header, saved);
#endif
    }

    bool holds() const { return binding; }

private:
    bool binding = false;
#ifdef __linux__
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool reducedHere = false;
#endif

    PermissionsBindThisThread (const PermissionsBindThisThread&) = delete;
    PermissionsBindThisThread& operator= (const PermissionsBindThisThread&) = delete;
};
