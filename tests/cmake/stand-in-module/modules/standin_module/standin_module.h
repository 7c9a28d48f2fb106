// The stand-in module's header, reached both by the module's name and by a relative path,
// as the framework's plug-in wrappers reach theirs: read twice, it defines its function
// twice.
#pragma once

#include "patched/standin_patches.h"

inline const char* standinPatchesText() { return STANDIN_PATCHES; }
