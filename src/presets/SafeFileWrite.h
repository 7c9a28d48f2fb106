#pragma once

#include "text/FileNameLimits.h"

// Replaces `target` with `content` so that a failed write never costs the old file:
// the bytes go to a hidden temporary file made beside the target (whose name matches no
// preset pattern, so an interrupted write is never scanned as a preset), are synced, and
// only then does the file take the target's name; a symbolic link there is replaced, not
// written through. Fails when the target is no regular file (a folder, a pipe, a device,
// or a link to one) or the system refuses a step, and then leaves nothing behind. The
// failure's message is the system's reason in its own words ("Is a directory", "No space
// left on device"); a caller that must tell a name too long checks the names first.
juce::Result replaceFileSafely (const juce::File& target, const juce::MemoryBlock& content);

// Whether the system takes the target's path and that of its temporary file, and the
// target's folder its name. A name of up to 255 bytes fits everywhere; a longer one is asked
// of an existing folder (a file of that name may show in it for a moment), and refused
// where the folder is still to be made.
FileNameLength checkReplaceableFileName (const juce::File& target);
