#pragma once

#include "DescriptorOutputStream.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <sys/types.h>

// One file quorind-render writes. A regular file (or a new one) is never left partly
// written: the bytes go to a hidden temporary file beside it, made by an exclusive create
// and moved over the target only on commit. Its name is `.NAME_temp`, eight hex digits and
// the target's extension (`.take_temp235d6ebc.wav`), NAME and then the extension cut short
// where the folder's name limit needs it. A character device or a FIFO (/dev/null,
// /dev/stdout, a named pipe) is written in place as a stream, never replaced. A folder, a
// socket, a block device and a path the system cannot follow (a loop of links) are refused.
// A run stopped by a signal removes the temporary file (see StopSignals). Every failure
// names the file and gives the system's reason.
//
// A symbolic link at the name is written through and stays: its file is replaced, or made
// where it leads nowhere yet, as a shell's redirection would. The user named where the audio
// goes. A preset save (replaceFileSafely) replaces a link instead: there the link is a preset
// entry of its own, and saving under its name must leave the file it leads to, another entry
// with its own star, as it was.
class OutputTarget
{
public:
    explicit OutputTarget (const juce::File& target);

    // Removes the temporary file unless commit succeeded, without syncing it first.
    ~OutputTarget();

    // A quick look before a long render: what open() would refuse, with the reason.
    static juce::Result check (const juce::File& target);

    // Whether the folder takes the name this writes, asked before anything is written:
    // otherwise the rename that puts the file in place is the first to refuse it, after the
    // render. A new name (where a link leads, that file's) is made in its folder by an
    // exclusive create and removed, so the folder answers in its own count (bytes on ext4,
    // UTF-16 units on exFAT) and with its own forbidden characters. The path, and the path
    // of the temporary file beside it, against the system's path limit. Failures the
    // name is not the cause of (no room, no permission) are left to check() and open().
    struct NameCheck
    {
        juce::Result result = juce::Result::ok();

        // The folder refuses the name itself, which the user gave: a usage error. Otherwise
        // the file made to ask could not be removed again.
        bool nameRefused = false;
    };

    static NameCheck checkName (const juce::File& target);

    juce::Result open();
    juce::OutputStream& getStream() noexcept       { return *stream; }

    // Why writing into the stream failed, naming the file.
    juce::Result writeFailure() const;

    // Flushes, syncs and closes the stream; a temporary file stays where it is.
    juce::Result finish();

    // Finishes if that is still to do, then moves the temporary file over the target.
    juce::Result commit();

    // A character device or a FIFO: written as a stream, so two outputs may share it.
    static bool isWrittenInPlace (const juce::File& target);

    // Writes the whole file into the stream open() opened, and finishes; commit puts it in place.
    juce::Result writeAll (const juce::MemoryBlock& data);

    // Opens, then writeAll.
    juce::Result writeWhole (const juce::MemoryBlock& data);

private:
    juce::Result openStream();
    juce::Result openTemporaryFile();
    juce::Result failureOf (const DescriptorOutputStream::Failure& failure) const;
    juce::String temporaryFileFor() const;
    void discardTemporary();

    juce::File target;

    // Where the temporary file goes: the file a link leads to (see resolvedPath).
    juce::File resolvedTarget;

    // The temporary file while it is this run's: its path, and which file that was made.
    std::string temporaryPath;
    dev_t temporaryDevice {};
    ino_t temporaryInode {};

    std::unique_ptr<DescriptorOutputStream> stream;
    bool finished = false;
    juce::Result lastFailure = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE (OutputTarget)
};
