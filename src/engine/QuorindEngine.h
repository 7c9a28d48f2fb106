#pragma once

#include "engine/ChorusStage.h"
#include "engine/DelayStage.h"
#include "engine/Dimension.h"
#include "engine/Ensemble.h"
#include "engine/GlassGlow.h"
#include "engine/MacroFrame.h"
#include "engine/OutputStage.h"
#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"
#include "engine/ReverbStage.h"
#include "engine/TelemetryExchange.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

// The synthesis engine's state and its block-level operations. The processor owns one by
// value and hands it, per call, its own members that the engine reads (the current sound,
// sample rate, performance mode and modulation switch).
//
// Audio thread: processBlock and everything below it; no lock, no allocation, no I/O.
// prepare and release run while no block runs; prepare is the only allocating operation.
// Message thread: getEnvelopeTelemetrySnapshot and getLfoDisplayPhases.
//
// Each effect stage and the output stage own their state; the engine holds them by value.
// The voices' and the modulation's members keep the names of the processor members they
// stand for; the voice and modulation functions reach them directly, so they are public.
class QuorindEngine
{
public:
    static constexpr int numVoices = numQuorindVoices;

    // Resolves the live macro parameters once; the engine must not outlive `parameters`.
    explicit QuorindEngine (juce::AudioProcessorValueTreeState& parameters);

    //==============================================================================
    // Preparation (after the processor stored the rate, ran the bridge and took the pending
    // seed): generators, voices, effect buffers and objects, then the sound push.
    void prepare (const EngineContext& context, std::int64_t seed, int maximumBlockSize);

    // The longest block the stages are prepared for, whatever a host asks: a longer block
    // goes through the effects in runs of this length, so no request sizes a buffer past it.
    static constexpr int longestPreparedBlock = 65536;

    // The lowest rate the engine runs at. Below it the phase steps of the oscillators and
    // modulators grow past what their wrapping and their integer conversions can take.
    static constexpr double lowestSampleRate = 1.0;

    // The highest rate the engine runs at, twice the highest a host offers: the lines grow
    // with the rate.
    static constexpr double highestSampleRate = 1536000.0;

    // The rate to run at for a host's rate: 44.1 kHz unless it is a number from
    // lowestSampleRate up, and no more than highestSampleRate.
    static double usableSampleRate (double requested) noexcept;

    // Resets voices and effect memories and empties the effect lines; frees nothing.
    void release (const PresetData& sound);

    // Hand-over of a newly applied sound: reseed, panic, sound push.
    void handOverSound (const EngineContext& context, std::int64_t seed);

    // Hard stop of everything that sounds (audio thread).
    void panicQuorindVoices (const PresetData& sound);

    // Pushes the sound into the chorus, the reverb and both filters of every voice.
    void syncLegacyEngineFromSound (const EngineContext& context);

    //==============================================================================
    // The block after the bridge and the hand-over: clear, MIDI at its offsets with voice
    // allocation and note starts, rendering between events, effects, output gain,
    // telemetry. The MIDI buffer is left cleared.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const EngineContext& context,
                       float outputGain) noexcept;

    // The effect chain, once per block over the whole rendered buffer, in place: effect
    // modulation, band saturation and chorus, ensemble, dimension, glass and glow, delay,
    // reverb. blockPeak is the block's largest magnitude (0 when nothing was rendered). Only
    // channels 0 and 1 are touched; a mono buffer passes through every stage but the delay.
    void processEffects (const EngineContext& context, juce::AudioBuffer<float>& buffer, float blockPeak) noexcept;

    // Adds every active voice into the buffer (one render segment), then the output stage.
    void renderQuorindVoices (juce::AudioBuffer<float>& buffer, const EngineContext& context) noexcept;

    // One MIDI message from its raw bytes: note on/off, controllers 120 and 123.
    void handleMidiMessage (const std::uint8_t* data, int numBytes, const EngineContext& context) noexcept;

    // Note allocation for a note-on of a key whose held count was 0.
    void allocateNote (int key, float velocity, const EngineContext& context) noexcept;

    // Turns the chosen voice into a freshly sounding note; wasActive and previousOutput are
    // taken before anything is written (a steal carries the stolen voice's last output).
    void startNote (QuorindVoice& voice, int key, float velocity, bool wasActive, float previousOutput,
                    const EngineContext& context) noexcept;

    static void releaseVoice (QuorindVoice& voice) noexcept;

    MacroFrame buildMacroFrame (const PresetData& sound) const noexcept;

    // Rewrites voiceTelemetry and lfoDisplayPhases and publishes them when they changed.
    void publishTelemetry() noexcept;

    //==============================================================================
    EnvelopeTelemetrySnapshot getEnvelopeTelemetrySnapshot() const noexcept;
    std::array<float, 3> getLfoDisplayPhases() const noexcept;

    int countActiveVoices() const noexcept;

    //==============================================================================
    // Work that provably gives exact zeros and changes no state is skipped while nothing
    // sounds (rendering, the band saturation, the output gain, an unchanged telemetry
    // publication). Tests turn it off to hold the skipping path against the full one.
    bool skipWorkOnSilence = true;

    std::array<QuorindVoice, numVoices> voices;
    std::array<VoiceTelemetry, numVoices> voiceTelemetry {};
    std::array<float, 3> lfoDisplayPhases {};
    std::array<std::int32_t, 128> heldNoteCounts {};
    juce::Random engineRandom;

    ChorusStage chorusStage;
    Ensemble ensemble;
    Dimension dimension;
    GlassGlow glassGlow;
    DelayStage delay;
    ReverbStage reverb;
    juce::AudioBuffer<float> effectScratchBuffer; // the chorus's and the full reverb's two channels
    OutputStage outputStage;

    std::array<double, 3> lfoPhases {};
    double driftPhase = 0.0;
    std::array<float, 3> lfoSmoothed {};
    std::uint32_t sharedNoiseState = sharedNoiseSeed;
    std::uint32_t textureNoiseState = textureNoiseSeed;
    std::array<float, 3> pinkNoiseStates {};
    std::array<std::uint32_t, 3> randomSourceStates { randomSourceSeeds };
    std::array<float, 3> randomSourceSmoothed {};
    std::array<float, 3> randomSourceTargets {};
    int effectiveUnisonVoices = 4;

    static constexpr std::uint32_t sharedNoiseSeed = 0x2468ACE1u;
    static constexpr std::uint32_t textureNoiseSeed = 0x13579BDFu;
    static constexpr std::array<std::uint32_t, 3> randomSourceSeeds { 0x1F2E3D4Cu, 0x5A697887u, 0x1234ABCDu };

private:
    void reseedRandomSources() noexcept;

    MacroParameterSource macroSource;
    TelemetryExchange telemetryExchange;

    JUCE_DECLARE_NON_COPYABLE (QuorindEngine)
};
