#pragma once

#include "engine/WideKernels.h"

// For tests that force the kernel forms one way or the other: puts the processor's own
// choice (the widest form it runs) back however the test ends.
struct KernelChoiceGuard
{
    ~KernelChoiceGuard() { quorind::fastmath::chooseWideKernels (true); }
};
