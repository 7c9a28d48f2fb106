#pragma once

#include "engine/CoreOscillator.h"
#include "engine/QuorindVoice.h"
#include "engine/RenderContext.h"

#include <array>

struct MorphWavetableBank;

// What a voice's controls decide together with the sound and the frame: every term of the
// layers that no per-voice or per-sample value enters, each formed exactly as the layer
// forms it. Taken once per call for the plain controls, which every voice plays while its
// modulation matrix does not run.
struct ResonanceControlTerms
{
    float weightDepth = 0.0f;        // wobble depth of filteredWeight
    float gainOffset = 0.0f;         // the output gain's depth term

    // Levels of layers 4 to 11; the aura's without the voice's brightness offset.
    float chorusLevel = 0.0f, partialLevel = 0.0f, grainLevel = 0.0f, noiseBandLevel = 0.0f;
    float shimmerLevel = 0.0f, auraLevelBase = 0.0f, glowLevel = 0.0f, airTextureLevel = 0.0f;

    float auraRateScale = 0.0f, auraBrightness = 0.0f, auraWidth = 0.0f, auraAether = 0.0f;
    WaveShapeInputs auraShapeA;

    float walkScale = 0.0f, tiltBase = 0.0f, jitterDepth = 0.0f;
    double jitterRate = 0.0;
    float glowGain1 = 0.0f, glowGain2Base = 0.0f, glowGain3Base = 0.0f, glowGain7 = 0.0f, glowAir = 0.0f;

    float colourInputCoefficient = 0.0f, colourSmoothCoefficient = 0.0f, colourGain = 0.0f;

    float walkPitchDepth = 0.0f;     // pitch wobble of the chorus and partials by the walk
    float chorusRatio = 0.0f, chorusPositionBase = 0.0f, chorusSpread = 0.0f, chorusTone = 0.0f;
    double chorusSwayRate = 0.0, chorusDetuneRatio = 0.0;

    float partialRatio = 0.0f, partialSway = 0.0f, partialSpread = 0.0f, partialTone = 0.0f;
    float partialExponent = 1.0f;
    std::array<float, 11> partialWeights {};   // 1 / k^e for k = 1..10
    std::array<float, 11> partialNorms {};     // their running sums

    double grainStep = 0.0, grainSpan = 0.0, grainOffset = 0.0;
    float grainPositionBase = 0.0f, grainWalkDepth = 0.0f, grainSpread = 0.0f, grainTone = 0.0f;

    float bandLowCoefficient = 0.0f, bandHighCoefficient = 0.0f, bandRateBase = 0.0f, bandTone = 0.0f;

    float shimmerInputCoefficient = 0.0f, shimmerDrive = 0.0f, shimmerSmoothCoefficient = 0.0f, shimmerTone = 0.0f;
    double shimmerRate = 0.0;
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

    bool advanceDrift = false;       // some running layer reads resonancePhases[0]
    bool advanceSlowNoise = false;   // some running layer reads resonanceStates[0]

    const MorphWavetableBank* bank = nullptr;
    double sampleRate = 44100.0;
    float layer2Ratio = 1.5f;        // layer 2's pitch in multiples of the note
    float driftRate = 0.0f;          // Hz of resonancePhases[0] before the voice's offset
    float weightDepth = 0.0f;        // wobble depth of filteredWeight, before internalMotion1
    float limiterDepth = 0.0f;       // soft limiter of the summed layers
    float outputCoefficient = 1.0f;  // 10 ms smoother of resonanceOutput

    int auraVoicing = 0;             // auraCharacter within 0..3

    // The sound's own factors of the layers' follower and level terms.
    float auraScale = 0.0f, auraFollow = 0.0f, glowFollow = 0.0f, airFollow = 0.0f;
    float partialFollow = 0.0f, grainFollow = 0.0f, shimmerFollow = 0.0f;

    VoiceControls plainControls {};
    ResonanceControlTerms plainTerms;
};

ResonanceCallSetup prepareResonanceCall (const RenderCallContext& call) noexcept;

// Updates the voice's resonanceOutput and returns filteredWeight, the slow wobble of the
// filtered signal's level (not called under reducedQuality).
float processResonanceEngine (QuorindVoice& voice, const ResonanceCallSetup& setup, const VoiceControls& controls,
                              const VoiceModulation& modulation, const RenderCallContext& call,
                              const SampleContext& sample) noexcept;
