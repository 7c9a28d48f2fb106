/*
 * Runs one audio processor offline on the calling thread. The constructors check the options and
 * fix the bus layout, `prepare` and `release` bracket playback, and `processBlock` stands for one
 * host callback. The streaming `render` walks a time-sorted sequence once with a cursor, turns
 * each event's seconds into a sample offset inside its block, and hands each processed block to a
 * consumer. The buffer-returning `render` is that same loop, copying every block into one long
 * buffer. Between calls only the `prepared` flag is kept here; all other state lives in the
 * processor.
 */
#include "OfflineHost.h"

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
// One note of the demo phrase: `makeDemoPhrase` turns it into a note-on at startSeconds and a
// note-off at startSeconds plus lengthSeconds.
struct DemoNote
{
    double startSeconds;
    double lengthSeconds;
    int noteNumber;
    float velocity;
};

// A minor arpeggio rising and falling, then a low open chord left to ring.
constexpr DemoNote demoPhrase[] = {
    { 0.00, 0.45, 57, 0.80f },
    { 0.30, 0.45, 60, 0.70f },
    { 0.60, 0.45, 64, 0.75f },
    { 0.90, 0.70, 69, 0.90f },
    { 1.50, 0.45, 67, 0.70f },
    { 1.80, 0.45, 64, 0.70f },
    { 2.10, 0.90, 62, 0.75f },
    { 3.00, 1.50, 45, 0.85f },
    { 3.00, 1.50, 52, 0.70f },
    { 3.03, 1.47, 57, 0.70f },
    { 3.06, 1.44, 60, 0.65f },
    { 3.09, 1.41, 64, 0.65f },
};

// MidiBuffer::addEvent looks for its place from the buffer's start, so n events at one
// sample cost n * n steps. An event at or after every other one goes straight to the end
// of JUCE 7's storage instead: sample position, byte count, bytes.
void appendInTimeOrder (juce::MidiBuffer& midi, const juce::MidiMessage& message, int offset)
{
    const int numBytes = message.getRawDataSize();

    // The size field written below is a uint16, so a message of no bytes, or of more bytes than
    // that field can count, is dropped rather than stored with a wrong length.
    if (numBytes <= 0 || numBytes > std::numeric_limits<juce::uint16>::max())
        return;

    // Each field is copied in the machine's byte order with no padding between them, in the layout
    // named above.
    const auto position = (juce::int32) offset;
    const auto size = (juce::uint16) numBytes;
    midi.data.addArray (reinterpret_cast<const juce::uint8*> (&position), (int) sizeof (position));
    midi.data.addArray (reinterpret_cast<const juce::uint8*> (&size), (int) sizeof (size));
    midi.data.addArray (message.getRawData(), numBytes);
}

// One output bus, mono or stereo, and no input bus; the constructor throws when the processor
// refuses it.
juce::AudioProcessor::BusesLayout outputLayout (bool mono)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    return layout;
}
} // namespace

OfflineHost::OfflineHost() : OfflineHost (Options {})
{
}

OfflineHost::OfflineHost (Options hostOptions)
    : OfflineHost (std::make_unique<QuorindHalvoAudioProcessor>(), hostOptions)
{
}

OfflineHost::OfflineHost (std::unique_ptr<juce::AudioProcessor> processorToDrive, Options hostOptions)
    : options (hostOptions), processor (std::move (processorToDrive))
{
    if (processor == nullptr)
        throw std::invalid_argument ("no processor to drive");
    // Written as `! (rate > 0.0)` so a NaN rate fails as well, since every comparison with NaN is
    // false.
    if (! (options.sampleRate > 0.0) || ! std::isfinite (options.sampleRate))
        throw std::invalid_argument ("sample rate must be positive");
    if (options.blockSize <= 0)
        throw std::invalid_argument ("block size must be positive");

    if (! processor->setBusesLayout (outputLayout (options.mono)))
        throw std::runtime_error (options.mono ? "the processor refuses a mono output"
                                               : "the processor refuses a stereo output");
}

OfflineHost::~OfflineHost()
{
    // Releasing first means `releaseResources` still runs on a live processor before it is
    // destroyed.
    release();
    processor.reset();
}

QuorindHalvoAudioProcessor& OfflineHost::getQuorindProcessor()
{
    return dynamic_cast<QuorindHalvoAudioProcessor&> (*processor);
}

juce::MemoryBlock OfflineHost::saveState()
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state;
}

void OfflineHost::restoreState (const juce::MemoryBlock& state)
{
    processor->setStateInformation (state.getData(), (int) state.getSize());
}

void OfflineHost::prepare()
{
    if (prepared)
        return;

    // Precision, rate and block size are all set before `prepareToPlay`, so the processor prepares
    // for exactly what `processBlock` will send. The flag lets `processBlock` call this on every
    // block at no cost.
    processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor->prepareToPlay (options.sampleRate, options.blockSize);
    prepared = true;
}

void OfflineHost::release()
{
    if (! prepared)
        return;

    processor->releaseResources();
    prepared = false;
}

void OfflineHost::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A buffer shorter than blockSize is allowed, as the last block of a render is. A longer one
    // is refused, because the processor was prepared for at most blockSize samples.
    if (buffer.getNumChannels() != getNumOutputChannels() || buffer.getNumSamples() > options.blockSize)
        throw std::invalid_argument ("block does not match the prepared layout and block size");

    prepare();

    // Wrappers hand an instrument a cleared output buffer.
    buffer.clear();

    // The lock is held across both the suspended check and the call. `suspendProcessing` takes
    // this same lock, so a suspend cannot land between them.
    const juce::ScopedLock callbackLock (processor->getCallbackLock());

    // While suspended, the block's events are thrown away, not held over, and the cleared buffer
    // goes out as silence.
    if (processor->isSuspended())
        midi.clear();
    else
        processor->processBlock (buffer, midi);
}

juce::AudioBuffer<float> OfflineHost::render (const juce::MidiMessageSequence& events, int numSamples)
{
    if (numSamples < 0)
        throw std::invalid_argument ("negative render length");

    juce::AudioBuffer<float> output (getNumOutputChannels(), numSamples);

    // The consumer always returns true, so this whole render runs. blockStart is always below
    // numSamples, an int, so its cast fits.
    render (events, (juce::int64) numSamples, [&output] (const juce::AudioBuffer<float>& block, juce::int64 blockStart)
    {
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            output.copyFrom (channel, (int) blockStart, block, channel, 0, block.getNumSamples());
        return true;
    });

    return output;
}

bool OfflineHost::render (const juce::MidiMessageSequence& events, juce::int64 numSamples, const BlockConsumer& consumer)
{
    if (numSamples < 0)
        throw std::invalid_argument ("negative render length");

    const int numChannels = getNumOutputChannels();
    // One block buffer is reused for the whole render, and 4096 bytes of MIDI are reserved up
    // front, so most blocks need no new memory.
    juce::AudioBuffer<float> block (numChannels, options.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    int nextEvent = 0;
    const int numEvents = events.getNumEvents();

    // For example, 1000 samples with a block size of 512 give a block of 512 samples at 0, then a
    // block of 488 at 512.
    for (juce::int64 blockStart = 0; blockStart < numSamples; blockStart += options.blockSize)
    {
        const int blockLength = (int) std::min ((juce::int64) options.blockSize, numSamples - blockStart);
        const auto blockEnd = blockStart + blockLength;

        midi.clear();
        int lastOffset = 0;

        // nextEvent is kept across blocks, so each event is read once over the whole render. The
        // first event that falls at or past this block's end waits for a later block, or is never
        // played if it is past numSamples.
        for (; nextEvent < numEvents; ++nextEvent)
        {
            const auto& message = events.getEventPointer (nextEvent)->message;
            // Compared before the conversion: a time beyond any 64-bit position would
            // otherwise convert to nonsense and play at once.
            const double exactPosition = std::round (message.getTimeStamp() * options.sampleRate);

            // Written as `! (x < end)` so a NaN time also stops the loop. Example at 48 kHz:
            // 0.0104 s is 499.2, which rounds to 499 and lands in block 0. 0.0107 s is 513.6,
            // which rounds to 514 and lands at offset 2 of the block starting at 512.
            if (! (exactPosition < (double) blockEnd))
                break;

            // A negative time clamps to sample 0.
            const auto position = exactPosition > 0.0 ? (juce::int64) exactPosition : (juce::int64) 0;

            if (message.isMetaEvent())
                continue;

            // An out-of-order event from an unsorted sequence plays at the block's start.
            const int offset = (int) std::max ((juce::int64) 0, position - blockStart);

            // lastOffset is the largest offset in the block so far. An event at or after it can go
            // straight to the end; an earlier one goes through `addEvent`, which searches for its
            // place.
            if (offset >= lastOffset)
                appendInTimeOrder (midi, message, offset);
            else
                midi.addEvent (message, offset);

            lastOffset = std::max (lastOffset, offset);
        }

        // The view wraps the first blockLength samples of the block without copying, so a short
        // last block reaches the processor and the consumer at its true length.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, blockLength);
        processBlock (view, midi);

        if (! consumer (view, blockStart))
            return false;
    }

    return true;
}

double OfflineHost::getDefaultLengthSeconds (const juce::MidiMessageSequence& events) const
{
    // An empty sequence, or one ending before zero, counts as ending at 0. The tail is clamped to
    // 0..4 s: a last event at 4.5 s with a reported tail of 10 s gives 8.5 s.
    const double lastEvent = std::max (0.0, events.getEndTime());
    return lastEvent + juce::jlimit (0.0, maxDefaultTailSeconds, processor->getTailLengthSeconds());
}

juce::MidiMessageSequence OfflineHost::makeDemoPhrase()
{
    constexpr int channel = 1;
    juce::MidiMessageSequence phrase;

    for (const auto& note : demoPhrase)
    {
        phrase.addEvent (juce::MidiMessage::noteOn (channel, note.noteNumber, note.velocity)
                             .withTimeStamp (note.startSeconds));
        phrase.addEvent (juce::MidiMessage::noteOff (channel, note.noteNumber)
                             .withTimeStamp (note.startSeconds + note.lengthSeconds));
    }

    // The events are added in note order, not time order, so they are sorted before the note-ons
    // are paired with their note-offs. The last note-off falls at 3.00 + 1.50 = 4.5 s.
    phrase.sort();
    phrase.updateMatchedPairs();
    return phrase;
}
