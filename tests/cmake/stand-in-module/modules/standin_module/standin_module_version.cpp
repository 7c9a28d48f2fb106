// Reads no patched file, so only its own include's time can make it compile again.
#include "version/standin_version.h"

int standinVersion() { return STANDIN_VERSION; }
