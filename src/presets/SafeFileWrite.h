#pragma once

#include "text/FileNameLimits.h"

// Replaces `target` with `content` so that a failed write never costs the old file:
// the bytes go to a hidden temporary file beside the target (whose name matches no
// preset pattern, so an interrupted write is never scanned as a preset), the stream's
// status is checked after flushing, and only then is the target replaced.
// Fails when the target's folder does not exist, the target is no regular file (a folder,
// a pipe, a device, or a link to one), or the system refuses a name: a caller that must
// tell why checks the names first.
bool replaceFileSafely (const juce::File& target, const juce::MemoryBlock& content);

// Whether the system takes the target's name and path and those of its temporary file.
FileNameLength checkReplaceableFileName (const juce::File& target);
