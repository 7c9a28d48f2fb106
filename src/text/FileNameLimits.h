#pragma once

#include <juce_core/juce_core.h>

#include <climits>

// How long a name the file systems the instrument runs on take, in the bytes of UTF-8 that
// the system calls receive. A file name: 255 on ext4, btrfs, XFS, tmpfs and APFS; HFS+
// counts 255 UTF-16 units, which 255 bytes stay within unless characters decompose. A whole
// path: PATH_MAX, which counts the terminating zero.
inline constexpr int maxFileNameBytes = 255;
inline constexpr int maxPathBytes = PATH_MAX - 1;

enum class FileNameLength
{
    fits,
    nameTooLong,
    pathTooLong
};

// Whether the system takes this file's name and path, with `pathRoom` bytes to spare in
// the path for a longer name beside it.
FileNameLength checkFileNameLength (const juce::File& file, int pathRoom = 0);

// How many bytes of UTF-8 a name this program makes up in `folder` (a temporary file's) may
// have to fit there: what its file system answers, and at most maxFileNameBytes, which every
// file system takes. vfat and exFAT on Linux answer 1530 (255 characters of up to six bytes)
// where they take 255 UTF-16 units, and a FUSE mount answers 255 whatever it takes. So this
// is a safe length to cut to, never a reason to refuse a name someone chose: only the folder
// can answer that. maxFileNameBytes where the folder cannot be asked.
int maxFileNameBytesIn (const juce::File& folder);

// The longest start of `text` whose UTF-8 has at most `maxBytes` bytes: whole characters only.
juce::String cutToUtf8Bytes (const juce::String& text, int maxBytes);
