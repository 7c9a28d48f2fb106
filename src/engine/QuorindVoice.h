#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include "engine/MorphWavetableBank.h"
#include "engine/StateVariableStage.h"
#include "engine/VoiceTelemetry.h"

#include <array>
#include <cstdint>
#include <limits>

// Slots of QuorindVoice::internalPhases.
struct VoicePhase
{
    enum Index : int
    {
        plainSine,    // the reduced-quality oscillator, the exciter's bow, the aura's first oscillator
        glow,         // the resonance engine's harmonic glow
        harmonicSlow, // its harmonic slow layer
        slowLayer,    // its slow layer, also the second resonator's low sine
        morphTable,   // the morph-table oscillator and the table chorus
        partialBase,  // the harmonic partials
        auraSecond,   // the aura's second oscillator
        auraSway,     // the aura's slow modulation
        modal1,       // the resonators' modal partials
        modal2,
        modal3,
        sineSource,   // the resonators' sine source
        count
    };
};

// Slots of QuorindVoice::resonancePhases.
struct ResonancePhase
{
    enum Index : int
    {
        drift,  // the resonance engine's drift
        unread, // drawn at note start to keep the random sequence; nothing reads it
        count
    };
};

// Slots of QuorindVoice::resonanceStates.
struct ResonanceState
{
    enum Index : int
    {
        slowNoise,    // the slow noise layer
        noiseFilter,  // the voice noise's one-pole state
        airColour,    // the air texture's two smoothers
        airSmooth,
        bandLow,      // the noise band's low and band parts
        bandHigh,
        shimmerInput, // the shimmer's input smoother and its swell
        shimmerSwell,
        count
    };
};

// Slots of QuorindVoice::voiceRandom: two random walks, each with the target it moves to.
struct VoiceWalk
{
    enum Index : int
    {
        modal,       // the modal source's pitch walk, also the string's detune
        modalTarget,
        sine,        // the sine source's pitch walk
        sineTarget,
        count
    };
};

// One sounding note: identity, frequencies, phases, per-note variation, smoothers, the
// string's two delay lines, the body's modes, three envelopes and two filters. A fixed
// record reused for every note; nothing in it is allocated per note.
struct QuorindVoice
{
    static constexpr int stringLineLength = 4096;
    static constexpr int maxUnisonVoices = 16;

    QuorindVoice() = default;

    // Returns the voice to idle in place: every field to its start value, envelopes idle,
    // filter memories zeroed. Envelope parameters and filter type, cutoff and resonance
    // stay as they were. Allocates nothing, so it may run on the audio thread.
    void reset() noexcept;

    bool isIdle() const noexcept { return ! active; }

    std::int32_t note = -1;
    float velocity = 0.0f;
    float ampVelocityAmount = 0.0f;
    float filterVelocityAmount = 0.0f;
    float glideTime = 0.0f;
    bool active = false;
    bool released = false;
    bool gate = false;
    double secondsSinceNoteOn = 0.0;
    double secondsSinceRelease = 0.0;
    double noteFrequency = 440.0;
    double currentFrequency = 440.0;
    double targetFrequency = 440.0;

    std::array<double, VoicePhase::count> internalPhases {};
    std::array<double, maxUnisonVoices> osc1UnisonPhases {};
    std::array<double, maxUnisonVoices> osc1UnisonIncrements {};
    std::array<double, maxUnisonVoices> osc2UnisonPhases {};
    std::array<double, maxUnisonVoices> osc2UnisonIncrements {};
    std::uint32_t voiceNoiseState = 1; // never 0

    std::array<double, ResonancePhase::count> resonancePhases {};
    std::array<float, ResonanceState::count> resonanceStates {};
    float& noiseFilterState() noexcept { return resonanceStates[ResonanceState::noiseFilter]; }
    double resonanceDriftPhase = 0.0;
    double resonanceStepPhase = 0.0;
    float resonanceRandomA = 0.0f;
    float resonanceRandomANext = 0.0f;
    float resonanceRandomB = 0.2f;
    float resonanceRandomBNext = 0.7f;

    std::array<float, VoiceWalk::count> voiceRandom {};
    float voiceBias = 0.0f;
    float smoothedPulseWidth = 0.5f;
    float smoothedCutoff = 2000.0f;
    float smoothedResonance = 0.7f;
    float motionWalk = 0.0f;
    float motionWalkTarget = 0.0f;
    float pitchOffsetCents = 0.0f;
    float panOffset = 0.0f;
    float spreadOffset = 0.0f;
    float attackScale = 1.0f;
    float releaseScale = 1.0f;
    float brightnessOffset = 0.0f;
    float resonanceOffset = 0.0f;

    float brightnessFollower = 0.0f;
    float filterFollower = 0.0f;
    float env3Follower = 0.0f;
    float ampEnvelopeValue = 0.0f;
    float env2Value = 0.0f;
    float env3Value = 0.0f;
    float outputLevel = 0.0f;
    float fadeInRamp = 0.0f;
    float stealCarry = 0.0f;
    float sideSmoother = 0.0f;
    float panSmoother = 0.0f;
    float resonanceOutput = 0.0f;
    float dcBlockerInput = 0.0f;
    float dcBlockerOutput = 0.0f;

    // Ladder slot 0 serves the first filter stage, slot 1 the third.
    std::array<std::array<float, 4>, 2> ladderStages {};
    std::array<float, 2> ladderCachedCutoff { -1.0f, -1.0f };
    std::array<float, 2> ladderCachedResonance { -1.0f, -1.0f };
    std::array<float, 2> ladderG {};
    std::array<float, 2> ladderK {};
    std::array<std::int32_t, 2> ladderRefreshCountdown {};
    // tanh(1.04 x stage) of each ladder stage, which the next sample's step takes again;
    // rebuilt from the stages whenever a slot's cache is empty (cached cutoff -1), as after
    // every reset and note start, so only the filter section writes it.
    std::array<std::array<float, 4>, 2> ladderStageTanh {};
    std::array<float, 5> rippleStates {};

    std::array<std::int32_t, 2> stringWriteIndices {};
    // For each line, a range of frequencies known to give one length at one rate: the
    // length never grows as the frequency rises, so every frequency between two that gave
    // the same length gives it too, without the division. Empty at first; the rate is part
    // of the key, so no reset needs it.
    struct LineLengthRange
    {
        double rate = 0.0;
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -std::numeric_limits<double>::infinity();
        int length = 0;
    };
    std::array<LineLengthRange, 2> stringLengthRanges {};
    std::array<float, 7> stringStates {};
    std::array<float, 8> exciterStates {};
    std::array<float, 4> modalY1 {};
    std::array<float, 4> modalY2 {};
    // The body modes' cosines and the angles they belong to, recomputed only when an angle
    // moves; a consistent pair from the start, so no reset needs them.
    std::array<float, 4> modeCosineAngles {};
    std::array<float, 4> modeCosines { 1.0f, 1.0f, 1.0f, 1.0f };
    // The resonator engines' pitch ratios (modal, sine source) and the exponents they belong
    // to, recomputed only when an exponent moves; 2^0 = 1 makes the start consistent.
    std::array<float, 2> resonatorRatioExponents {};
    std::array<double, 2> resonatorRatios { 1.0, 1.0 };
    // The resonator engines' phase steps at the current frequency with the walks at rest,
    // which the renderer forms when a call starts and after each glide step (and says so
    // in the call's set-up); nothing else reads them.
    struct ResonatorPhaseSteps
    {
        double table = 0.0, modal1 = 0.0, modal2 = 0.0, modal3 = 0.0, sine = 0.0;
    };
    ResonatorPhaseSteps resonatorPhaseSteps;

    juce::ADSR ampEnvelope;
    juce::ADSR::Parameters ampEnvelopeParameters;
    juce::ADSR env2Envelope;
    juce::ADSR::Parameters env2EnvelopeParameters;
    juce::ADSR env3Envelope;
    juce::ADSR::Parameters env3EnvelopeParameters;
    StateVariableStage filter1;
    StateVariableStage filter2;
    // The table source's position and its half of every table read, formed again only when
    // the position moves; both start at position 0.
    float tablePosition = 0.0f;
    MorphTablePosition tablePositionHalf;

    // The string's two delay lines last, so that the fields every sample reads and writes
    // lie together on a few cache lines and pages instead of either side of 32 KB.
    std::array<float, stringLineLength> stringLineA {};
    std::array<float, stringLineLength> stringLineB {};
};

//==============================================================================
// The record of a voice as published: idle voices give the idle record whatever they hold.
VoiceTelemetry makeVoiceTelemetry (const QuorindVoice& voice) noexcept;
