#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

// The framework leaves X errors to Xlib's default handler, which ends the process, unless it
// runs as an application; under a virtual display some window hints are refused. Tests that
// put a window on screen call this first.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    juce::Desktop::getInstance();

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
