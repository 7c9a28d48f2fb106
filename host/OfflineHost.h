#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class QuorindHalvoAudioProcessor;

// Drives one processor the way a plug-in host's wrapper does: construct, set the bus
// layout, optionally restore a state blob, prepareToPlay, processBlock block by block
// under the callback lock with MIDI at its sample offsets, save the state,
// releaseResources, destroy. Used by quorind-render, the tests and the benchmarks.
// Everything runs on the calling thread, which must have a JUCE message manager.
class OfflineHost
{
public:
    struct Options
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        bool mono = false;
    };

    // The default render length stops this long after the last MIDI event at most,
    // even though the instrument reports a longer tail.
    static constexpr double maxDefaultTailSeconds = 4.0;

    // Builds a QuorindHalvoAudioProcessor. Throws std::invalid_argument for a
    // non-positive sample rate or block size, std::runtime_error if the processor
    // refuses the requested bus layout.
    OfflineHost();
    explicit OfflineHost (Options options);

    // Drives any processor with one output bus (tests use a recording stand-in).
    OfflineHost (std::unique_ptr<juce::AudioProcessor> processor, Options options);

    // Calls releaseResources if prepared, then destroys the processor.
    ~OfflineHost();

    juce::AudioProcessor& getProcessor() noexcept                 { return *processor; }
    QuorindHalvoAudioProcessor& getQuorindProcessor();            // throws std::bad_cast for another type
    const Options& getOptions() const noexcept                    { return options; }
    int getNumOutputChannels() const noexcept                     { return options.mono ? 1 : 2; }

    // The host state blob, byte for byte as getStateInformation gives and
    // setStateInformation takes it. A real host restores before preparing.
    juce::MemoryBlock saveState();
    void restoreState (const juce::MemoryBlock& state);

    // prepareToPlay with the options' rate and block size; does nothing when prepared.
    void prepare();
    // releaseResources; does nothing unless prepared.
    void release();
    bool isPrepared() const noexcept                              { return prepared; }

    // One wrapper callback: prepares if needed, then processBlock under the callback
    // lock (or silence while the processor is suspended). The buffer must have
    // getNumOutputChannels() channels and at most blockSize samples; MIDI offsets are
    // relative to the buffer's start. Allocates nothing once prepared.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // Renders numSamples from a timeline starting at zero, in blocks of blockSize (the
    // last one shorter). Events are timestamped in seconds; each lands at its rounded
    // sample offset in its block, events at or past the end are dropped and meta events
    // are skipped. The processor keeps its state between calls.
    juce::AudioBuffer<float> render (const juce::MidiMessageSequence& events, int numSamples);

    // The same, handing each block to consumer as soon as it is processed instead of
    // keeping it, so memory does not grow with the length. Stops when consumer returns
    // false and then returns false. Events in one block cost time in proportion to
    // their number, however many share a sample.
    using BlockConsumer = std::function<bool (const juce::AudioBuffer<float>& block, juce::int64 blockStart)>;
    bool render (const juce::MidiMessageSequence& events, juce::int64 numSamples, const BlockConsumer& consumer);

    // The last event's time plus the processor's tail, capped at maxDefaultTailSeconds.
    double getDefaultLengthSeconds (const juce::MidiMessageSequence& events) const;

    // A short phrase on channel 1: a plucked arpeggio and a closing chord, about 4.5 s.
    static juce::MidiMessageSequence makeDemoPhrase();

private:
    Options options;
    std::unique_ptr<juce::AudioProcessor> processor;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE (OfflineHost)
};
