#include <standin_module/standin_module.h>
#include "standin_module.h"

const char* standinPatches() { return standinPatchesText(); }
