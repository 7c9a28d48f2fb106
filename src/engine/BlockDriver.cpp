#include "engine/QuorindEngine.h"
#include "engine/EngineMath.h"
#include "engine/PerformanceProfile.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
float peakOf (const juce::AudioBuffer<float>& buffer) noexcept
{
    float peak = 0.0f;
    if (! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = std::max (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
    return peak;
}
} // namespace

//==============================================================================
void QuorindEngine::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                  const EngineContext& context, float outputGain) noexcept
{
    // Zeroed whatever its flag says: a silent block hands the buffer back still marked
    // clear, and a host may write the memory through pointers it kept from before.
    buffer.setNotClear();
    buffer.clear();

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // Renders [start, end) of the block through a view of the same channel memory. With no
    // voice sounding nothing would be written, so the block stays marked clear: the effect
    // chain and the output gain then know it holds exact zeros without reading it.
    const auto renderSegment = [&] (int start, int end)
    {
        if (skipWorkOnSilence && countActiveVoices() == 0)
            return;

        juce::AudioBuffer<float> segment (buffer.getArrayOfWritePointers(), numChannels, start, end - start);
        renderQuorindVoices (segment, context);
    };

    int segmentStart = 0;

    for (const auto event : midi)
    {
        const int position = clampValue (event.samplePosition, 0, numSamples);

        if (position > segmentStart && numChannels > 0)
        {
            renderSegment (segmentStart, position);
            segmentStart = position;
        }

        handleMidiMessage (event.data, event.numBytes, context);
    }

    if (numSamples > segmentStart && numChannels > 0)
        renderSegment (segmentStart, numSamples);

    // The stages hold at most the scratch buffer's length: a longer block (a host's beyond
    // the prepared bound) goes through them in runs of that length.
    const int longestRun = effectScratchBuffer.getNumSamples();
    if (numSamples <= longestRun || longestRun <= 0)
    {
        processEffects (context, buffer, peakOf (buffer));
    }
    else
    {
        const bool silent = buffer.hasBeenCleared();
        for (int start = 0; start < numSamples; start += longestRun)
        {
            juce::AudioBuffer<float> run (buffer.getArrayOfWritePointers(), numChannels, start,
                                          std::min (longestRun, numSamples - start));
            if (silent)
                run.clear(); // marks the view as the exact zeros it holds
            processEffects (context, run, peakOf (run));
            if (! run.hasBeenCleared())
                buffer.setNotClear();
        }
    }

    if (std::abs (outputGain - 1.0f) > 0.000001f && ! buffer.hasBeenCleared())
        buffer.applyGain (outputGain);

    publishTelemetry();
    midi.clear();
}

void QuorindEngine::handleMidiMessage (const std::uint8_t* data, int numBytes, const EngineContext& context) noexcept
{
    if (data == nullptr || numBytes < 1)
        return;

    const int status = data[0];
    const int type = status & 0xF0;
    const int data1 = numBytes > 1 ? data[1] : 0;
    const int data2 = numBytes > 2 ? data[2] : 0;

    if (type == 0x90 && data2 != 0)
    {
        const int key = std::min (data1, 127);
        auto& count = heldNoteCounts[(size_t) key];
        const int previous = count;
        count = std::min (previous, 63) + 1;

        // Overlapping note-ons of one key share the voice the first one started.
        if (previous == 0)
            allocateNote (key, (float) data2 / 127.0f, context);
    }
    else if (type == 0x80 || type == 0x90)
    {
        const int key = std::min (data1, 127);
        auto& count = heldNoteCounts[(size_t) key];
        count = std::max (count, 1) - 1;

        if (count == 0)
            for (auto& voice : voices)
                if (voice.active && voice.note == key)
                    releaseVoice (voice);
    }
    else if (type == 0xB0 && (data1 == 123 || data1 == 120))
    {
        heldNoteCounts.fill (0);
        for (auto& voice : voices)
            releaseVoice (voice);
    }
}

void QuorindEngine::releaseVoice (QuorindVoice& voice) noexcept
{
    if (! voice.released)
        voice.secondsSinceRelease = 0.0;

    voice.released = true;
    voice.gate = false;
    voice.ampEnvelope.noteOff();
    voice.env2Envelope.noteOff();
    voice.env3Envelope.noteOff();
}

void QuorindEngine::allocateNote (int key, float velocity, const EngineContext& context) noexcept
{
    const float threshold = performanceProfile (context.performanceMode).killThreshold;

    for (auto& voice : voices)
        if (voice.active && (voice.released || ! voice.gate) && std::abs (voice.outputLevel) < threshold)
            voice.reset();

    QuorindVoice* freeSlot = nullptr;
    QuorindVoice* stealCandidate = nullptr;
    int activeCount = 0;

    for (auto& voice : voices)
    {
        if (! voice.active)
        {
            if (freeSlot == nullptr)
                freeSlot = &voice;
            continue;
        }

        ++activeCount;

        // Held voices are never stolen; the first of equally quiet candidates wins.
        if ((voice.released || ! voice.gate)
            && (stealCandidate == nullptr || std::abs (voice.outputLevel) < std::abs (stealCandidate->outputLevel)))
            stealCandidate = &voice;
    }

    QuorindVoice* chosen = activeCount < performanceProfile (context.performanceMode).voiceLimit && freeSlot != nullptr ? freeSlot
                                                                                                  : stealCandidate;
    if (chosen == nullptr)
        return;

    startNote (*chosen, key, velocity, chosen->active, chosen->dcBlockerOutput, context);
}
