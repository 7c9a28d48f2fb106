#pragma once

#include "engine/MacroFrame.h"
#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"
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
// The members keep the names of the processor members they stand for; stages reach them
// directly, so they are public.
class QuorindEngine
{
public:
    static constexpr int numVoices = numQuorindVoices;
    static constexpr int delayLineCapacity = 192000;

    // Resolves the live macro parameters once; the engine must not outlive `parameters`.
    explicit QuorindEngine (juce::AudioProcessorValueTreeState& parameters);

    //==============================================================================
    // Preparation (after the processor stored the rate, ran the bridge and took the pending
    // seed): generators, voices, effect buffers and objects, then the sound push.
    void prepare (const EngineContext& context, std::int64_t seed, int maximumBlockSize);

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

    // Rewrites voiceTelemetry and lfoDisplayPhases and publishes them.
    void publishTelemetry() noexcept;

    //==============================================================================
    EnvelopeTelemetrySnapshot getEnvelopeTelemetrySnapshot() const noexcept;
    std::array<float, 3> getLfoDisplayPhases() const noexcept;

    int countActiveVoices() const noexcept;

    //==============================================================================
    std::array<QuorindVoice, numVoices> voices;
    std::array<VoiceTelemetry, numVoices> voiceTelemetry {};
    std::array<float, 3> lfoDisplayPhases {};
    std::array<std::int32_t, 128> heldNoteCounts {};
    juce::Random engineRandom;
    float smoothedCoreGain = 0.78f;

    juce::dsp::Chorus<float> chorusProcessor;
    float chorusWetMix = 0.0f;

    std::array<std::vector<float>, 2> ensembleLines;
    int ensembleWriteIndex = 0;
    std::array<double, 2> ensemblePhases {};
    std::array<float, 2> ensembleFilterStates {};
    std::array<float, 3> ensembleSettings { 0.11f, 0.58f, 0.72f };   // rate, depth, spread
    float ensembleWetMix = 0.0f;

    std::array<std::vector<float>, 2> dimensionLines;
    int dimensionWriteIndex = 0;
    std::array<double, 2> dimensionPhases {};
    std::array<float, 4> dimensionFilterStates {};
    std::array<float, 4> dimensionSettings { 0.18f, 0.44f, 0.72f, 0.62f }; // rate, depth, spread, tone
    float dimensionWetMix = 0.0f;

    std::array<float, 12> glassGlowFilterStates {};
    std::array<float, 3> glassSettings { 0.22f, 0.62f, 0.28f }; // amount, colour, motion
    float glassLevel = 0.0f;
    std::array<float, 3> glowSettings { 0.28f, 0.60f, 0.38f };  // amount, warmth, bloom
    float glowLevel = 0.0f;
    std::array<double, 2> glassGlowPhases {};

    using EffectDelayLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;
    EffectDelayLine delayLineLeft { delayLineCapacity };
    EffectDelayLine delayLineRight { delayLineCapacity };
    juce::Reverb reverbProcessor;
    juce::Reverb::Parameters reverbParameters;
    juce::AudioBuffer<float> effectScratchBuffer;
    std::array<std::vector<float>, 2> reverbPreLines;
    int reverbPreWriteIndex = 0;
    std::array<float, 4> delayFilterStates {};
    double delayModPhase = 0.0;
    bool delayActive = false;
    float delayTailLevel = 0.0f;
    // Samples for which the delay lines may still hold input that has not come out yet; the
    // tail estimate only sees what has come out, so a short sound would otherwise be cut.
    int delayPendingSamples = 0;
    std::array<float, 2> reverbPreFilterStates {};
    std::array<float, 2> reverbToneStates {};
    double reverbPreModPhase = 0.0;
    bool reverbActive = false;
    float reverbTailLevel = 0.0f;
    int reverbPendingSamples = 0; // as delayPendingSamples, for the pre-delay and the reverb's combs

    std::array<double, 3> lfoPhases {};
    double driftPhase = 0.0;
    std::array<float, 3> lfoSmoothed {};
    double texturePhase = 0.0;
    double texturePhaseStep = 0.0;
    float textureLevel = 0.0f;
    float textureTarget = 0.0f;
    float textureFilter = 0.0f;
    float texturePan = 0.0f;
    int textureCountdown = 0;
    std::array<float, 2> slewLastOutput {};
    std::uint32_t sharedNoiseState = sharedNoiseSeed;
    std::uint32_t textureNoiseState = textureNoiseSeed;
    std::array<float, 3> pinkNoiseStates {};
    std::array<std::uint32_t, 3> randomSourceStates { randomSourceSeeds };
    std::array<float, 3> randomSourceSmoothed {};
    std::array<float, 3> randomSourceTargets {};
    std::array<float, 4> saturationBandStates {};
    int effectiveUnisonVoices = 4;

    static constexpr std::uint32_t sharedNoiseSeed = 0x2468ACE1u;
    static constexpr std::uint32_t textureNoiseSeed = 0x13579BDFu;
    static constexpr std::array<std::uint32_t, 3> randomSourceSeeds { 0x1F2E3D4Cu, 0x5A697887u, 0x1234ABCDu };

private:
    void resetEnsembleState (const PresetData& sound) noexcept;
    void resetDimensionState (const PresetData& sound) noexcept;
    void resetGlassGlowState (const PresetData& sound) noexcept;
    void resetReverbPreStage() noexcept;
    void reseedRandomSources() noexcept;

    MacroParameterSource macroSource;
    TelemetryExchange telemetryExchange;

    JUCE_DECLARE_NON_COPYABLE (QuorindEngine)
};
