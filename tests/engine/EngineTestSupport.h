/*
 * Test support for engine tests: it builds host-style MIDI events as raw bytes and owns offline
 * hosts that render block by block under a temporary HOME. Each host made by makeHost lives in
 * hosts until TearDown, so the references it returns stay usable for the whole test. The other
 * helpers set parameters by plain value, reach into the processor's engine and voices, and check
 * rendered buffers for non-finite samples.
 */
#pragma once

#include "OfflineHost.h"
#include "engine/QuorindEngine.h"
#include "processor/PluginProcessor.h"
#include "support/TempHome.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

// Raw MIDI bytes at a sample offset, as a host hands them over.
struct MidiAt
{
    int position;
    std::vector<juce::uint8> bytes;
};

inline MidiAt noteOnAt (int position, int key, int velocity = 100, int channel = 1)
{
    // The channel, counted 1 to 16, goes into the status byte's low nibble: channel 2 gives 0x91.
    return { position, { (juce::uint8) (0x90 | (channel - 1)), (juce::uint8) key, (juce::uint8) velocity } };
}

inline MidiAt noteOffAt (int position, int key, int channel = 1)
{
    // Note off is sent with a release velocity of 0.
    return { position, { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8) key, 0 } };
}

inline MidiAt controllerAt (int position, int controller, int value = 0, int channel = 1)
{
    return { position, { (juce::uint8) (0xB0 | (channel - 1)), (juce::uint8) controller, (juce::uint8) value } };
}

// A processor driven block by block through the offline host under a temporary HOME.
class EngineHostTest : public TempHomeTest
{
public:
    static constexpr int blockSize = 256;

protected:

    void TearDown() override
    {
        // The hosts are destroyed first, while the temporary HOME still exists.
        hosts.clear();
        TempHomeTest::TearDown();
    }

    OfflineHost& makeHost (double sampleRate = 48000.0, bool mono = false)
    {
        OfflineHost::Options options;
        options.sampleRate = sampleRate;
        options.blockSize = blockSize;
        options.mono = mono;
        // Each host sits behind a unique_ptr, so the reference returned here stays valid when the
        // vector grows.
        hosts.push_back (std::make_unique<OfflineHost> (options));
        return *hosts.back();
    }

    static void setParameter (OfflineHost& host, const char* id, float plainValue)
    {
        auto* parameter = host.getQuorindProcessor().parameterState.getParameter (id);
        // A failed assertion returns from this helper only; the calling test keeps running.
        ASSERT_NE (parameter, nullptr) << id;
        // The plain value is mapped into the parameter's 0..1 range before it is set.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Takes every matrix slot out of play so that nothing the clock seeds can reach the sound.
    static void silenceMatrix (OfflineHost& host)
    {
        // The parameter IDs run from matrix1Amount to matrix12Amount.
        for (int slot = 1; slot <= 12; ++slot)
            setParameter (host, ("matrix" + juce::String (slot) + "Amount").toRawUTF8(), 0.0f);
    }

    // One block of `length` samples with the given events; returns the block.
    static juce::AudioBuffer<float> renderBlock (OfflineHost& host, std::initializer_list<MidiAt> events = {},
                                                 int length = blockSize)
    {
        // The buffer has as many channels as the host outputs, and its length may differ from
        // blockSize.
        juce::AudioBuffer<float> buffer (host.getNumOutputChannels(), length);
        juce::MidiBuffer midi;
        for (const auto& event : events)
            midi.addEvent (event.bytes.data(), (int) event.bytes.size(), event.position);
        host.processBlock (buffer, midi);
        return buffer;
    }

    // Renders `blocks` blocks without events.
    static void renderSilence (OfflineHost& host, int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            renderBlock (host);
    }

    static QuorindEngine& engineOf (OfflineHost& host) { return host.getQuorindProcessor().engine; }

    static int activeVoices (OfflineHost& host) { return engineOf (host).countActiveVoices(); }

    static const QuorindVoice* voiceForNote (OfflineHost& host, int key)
    {
        // This returns the first active voice holding the key, or null if none does.
        for (const auto& voice : engineOf (host).voices)
            if (voice.active && voice.note == key)
                return &voice;
        return nullptr;
    }

    static bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;
        return true;
    }

    std::vector<std::unique_ptr<OfflineHost>> hosts;
};
