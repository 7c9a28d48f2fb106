#pragma once

#include <juce_core/juce_core.h>

#include <functional>

#include "text/NameMatching.h"

// Whether two paths lead to one file. Where both exist: the same device and inode, or,
// where a file system numbers each name apart (a FUSE mount may), one of the two not
// listed under its own name in its folder and both alike in all but that number.
// Otherwise the same absolute path once the symbolic links along each are followed,
// a link to a file not yet there included, with the names in one folder matched as
// matchingIn says that folder's file system does (a shortcut only: a folder that folds
// names may not say so). Hard links to one file are one file.
bool isSameFile (const juce::File& a, const juce::File& b,
                 NameMatching (*matchingIn) (const juce::File& folder) = nameMatchingIn);

// The absolute path a write to file would reach, with the links along it followed.
juce::String resolvedPath (const juce::File& file);

// Whether writing both would leave one file, asked of the file system by exclusive creates:
// the second's name is free, then the first is made, and the second's name is taken now,
// whatever folds names together there (case, accents' forms, "ß" and "SS") and whether or
// not the folder can say so. Where both are there already, isSameFile compares them. What
// this made is removed. whileProbing runs while the first is made.
bool wouldWriteOneFile (const juce::File& first, const juce::File& second,
                        const std::function<void (const juce::File& probe)>& whileProbing = {});

// Whether the path reaches the file the process's standard output is: /dev/stdout and
// /proc/self/fd/1 among others, or the file a shell redirected it to, by any name.
bool isStandardOutput (const juce::File& file);
