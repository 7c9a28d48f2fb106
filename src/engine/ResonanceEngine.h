#pragma once

#include "engine/CoreOscillator.h"
#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

#include <array>

struct MorphWavetableBank;

// What a voice's controls decide together with the sound and the frame: every term of the
// layers that no per-voice or per-sample value enters, each formed exactly as the layer
// forms it. Taken once per call for the plain controls, which every voice plays while its
// modulation matrix does not run. Its wave shapes have member initialisers, so a batch
// keeps one per voice in raw storage, built only when a modulated voice needs it.
struct ResonanceControlTerms
{
    float weightDepth;        // wobble depth of filteredWeight
    float gainOffset;         // the output gain's depth term

    // Levels of layers 4 to 11; the aura's without the voice's brightness offset.
    float chorusLevel, partialLevel, grainLevel, noiseBandLevel;
    float shimmerLevel, auraLevelBase, glowLevel, airTextureLevel;

    float auraRateScale, auraBrightness, auraWidth;
    WaveShapeInputs auraShapeA;
    WaveShapeInputs auraShapeB;   // its brightness terms formed again each sample by the sway

    float walkScale, tiltBase, jitterDepth;
    double jitterRate;
    float glowGain1, glowGain2Base, glowGain3Base, glowGain7, glowAir;

    float colourInputCoefficient, colourSmoothCoefficient, colourGain;

    float walkPitchDepth;     // pitch wobble of the chorus and partials by the walk
    float chorusRatio, chorusPositionBase, chorusSpread, chorusTone;
    double chorusSwayRate, chorusDetuneRatio;

    float partialRatio, partialSway, partialSpread, partialTone;
    float partialExponent;
    std::array<float, 11> partialWeights;   // 1 / k^e for k = 1..10
    std::array<float, 11> partialNorms;     // their running sums

    double grainStep, grainSpan, grainOffset;
    float grainPositionBase, grainWalkDepth, grainSpread, grainTone;

    float bandLowCoefficient, bandHighCoefficient, bandRateBase, bandTone;

    float shimmerInputCoefficient, shimmerDrive, shimmerSmoothCoefficient, shimmerTone;
    double shimmerRate;

    // Which layers run: on for the call and above the audible level (the aura's level
    // also takes the voice's brightness offset, so it is decided per voice).
    bool runsGlow, runsAirTexture, runsChorus, runsPartials, runsGrains, runsNoiseBand, runsShimmer;
};

// The resonance engine: eleven layers of sympathetic sound driven by the voice's pitch,
// the macros and its envelopes, summed into the voice's resonanceOutput.

// Values fixed for one render call: the layer amounts, which layers run and the terms of
// their formulas that only the sound and the macro frame decide.
struct ResonanceCallSetup
{
    float amountA = 0.0f;   // layer 2
    float amountB = 0.0f;   // layer 1
    float amountC = 0.0f;   // layer 3
    bool layersOn[12] {};   // by layer number 1..11

    bool advanceDrift = false;       // some running layer reads resonancePhases[ResonancePhase::drift]
    bool advanceSlowNoise = false;   // some running layer reads resonanceStates[ResonanceState::slowNoise]

    const MorphWavetableBank* bank = nullptr;
    double sampleRate = 44100.0;
    float layer2Ratio = 1.5f;        // layer 2's pitch in multiples of the note
    float driftRate = 0.0f;          // Hz of resonancePhases[ResonancePhase::drift] before the voice's offset
    float weightDepth = 0.0f;        // wobble depth of filteredWeight, before internalMotion1
    float limiterDepth = 0.0f;       // soft limiter of the summed layers
    float outputCoefficient = 1.0f;  // 10 ms smoother of resonanceOutput

    int auraVoicing = 0;             // auraCharacter within 0..3

    // The sound's own factors of the layers' follower and level terms.
    float auraScale = 0.0f, auraFollow = 0.0f, glowFollow = 0.0f, airFollow = 0.0f;
    float partialFollow = 0.0f, grainFollow = 0.0f, shimmerFollow = 0.0f;

    VoiceControls plainControls {};
    ResonanceControlTerms plainTerms {};
};

ResonanceCallSetup prepareResonanceCall (const RenderCallContext& call) noexcept;

// Updates the voice's resonanceOutput and returns filteredWeight, the slow wobble of the
// filtered signal's level (not called under reducedQuality).
float processResonanceEngine (QuorindVoice& voice, const ResonanceCallSetup& setup, const VoiceControls& controls,
                              const VoiceModulation& modulation, const RenderCallContext& call,
                              const SampleContext& sample) noexcept;

// processResonanceEngine for several voices of one sample, each with its controls and
// modulation; filteredWeights receives each voice's filteredWeight. The voices' sines and
// cosines are taken together.
void processResonanceEngineVoices (QuorindVoice* const* voices, const VoiceControls* const* controls,
                                   const VoiceModulation* const* modulations, int count, const ResonanceCallSetup& setup,
                                   const RenderCallContext& call, const SampleContext& sample,
                                   float* filteredWeights) noexcept;
