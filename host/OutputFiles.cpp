/*
 * Writes the files a render produces. `checkOutputTarget` is a cheap look before the work starts.
 * `writeWavFile` encodes the whole buffer into memory as a 32-bit float WAV, then passes the bytes
 * to `writeFileAtomically`. That function writes them to a hidden temporary file beside the target
 * and replaces the target only after the write, flush and status check have all succeeded.
 */
#include "OutputFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

juce::Result checkOutputTarget (const juce::File& target)
{
    const auto folder = target.getParentDirectory();

    if (target.isDirectory())
        return juce::Result::fail (target.getFullPathName() + " is a folder");
    if (! folder.isDirectory())
        return juce::Result::fail ("folder " + folder.getFullPathName() + " does not exist");
    // An existing target must itself be writable; a missing one needs only write access to its
    // folder.
    if (! folder.hasWriteAccess() || (target.exists() && ! target.hasWriteAccess()))
        return juce::Result::fail ("cannot write " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    const auto failure = juce::Result::fail ("cannot write " + target.getFullPathName());

    if (target.isDirectory())
        return juce::Result::fail (target.getFullPathName() + " is a folder");

    // The temporary file sits in the target's own folder, so the final replacement happens within
    // one folder.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope closes the stream before the temporary file is moved over the target.
        juce::FileOutputStream stream (temporary.getFile());

        if (stream.failedToOpen())
            return failure;

        if (! stream.write (data.getData(), data.getSize()))
            return failure;

        stream.flush();

        if (stream.getStatus().failed())
            return failure;
    }

    // On failure the temporary file is deleted with `temporary`; the target stays as it was.
    return temporary.overwriteTargetFileWithTemporary() ? juce::Result::ok() : failure;
}

juce::Result writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    constexpr int floatBits = 32;
    juce::MemoryBlock wavData;

    {
        juce::WavAudioFormat format;
        // The false flag makes the stream write from the start of wavData instead of appending to
        // it.
        auto stream = std::make_unique<juce::MemoryOutputStream> (wavData, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                                 (unsigned int) audio.getNumChannels(),
                                                                                 floatBits, {}, 0));
        if (writer == nullptr)
            return juce::Result::fail ("cannot encode a WAV file with these settings");

        // Ownership passes only once the writer exists; if creation fails, the unique_ptr still
        // deletes the stream.
        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return juce::Result::fail ("cannot encode the WAV data");
    }

    // The writer's scope ends first, so whatever its destructor adds is already in wavData when
    // the bytes are written.
    return writeFileAtomically (target, wavData);
}
