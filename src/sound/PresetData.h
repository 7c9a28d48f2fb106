/*
 * A default-constructed record is a complete sound, since every member has an initialiser. The
 * sound field table in SoundFieldTable.cpp reaches each member through a lambda that returns its
 * address, so renaming, retyping or adding a member means changing its table row and its preset
 * file name too.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <cstdint>

// One sound of the instrument as a plain value. Apart from name, category and seed,
// every field mirrors the host parameter of the same identifier; the three slot arrays
// mirror matrix1Source .. matrix12Amount. Nothing here enforces a range: whoever fills a
// record applies its own clamps.
struct PresetData
{
    // This is the length of the three slot arrays. The table addresses slot i as
    // matrix(i+1)Source, Target and Amount, so changing this count needs the table rows and the
    // preset file names to follow.
    static constexpr int numMatrixSlots = 12;

    // Name and category are not parameters: the field table has no row for either. Preset files
    // carry them as attributes of their own, ahead of every field.
    juce::String name { "Resonant Origin" };
    juce::String category { "All Sounds" };

    float aether = 0.35f, drift = 0.12f, tone = 0.5f, motion = 0.28f, depth = 0.42f,
          width = 0.5f, space = 0.5f, air = 0.32f, warmth = 0.5f;
    // The table keeps this value within 0..6 for capture, read and send alike, and the default 3
    // lies inside that range.
    int morphMode = 3;
    // The table lists both of these as constant rows that are held off, which flags them always
    // off and never read back from a file.
    bool infinite = false, breathe = false;
    bool chorus = false, ensemble = true, dimension = false, reverb = true;
    bool sparkleGlowEnabled = false;
    float chorusAmount = 0.0f, ensembleAmount = 0.26f, dimensionAmount = 0.0f, reverbAmount = 0.42f;
    float sparkleAmount = 0.0f, glowAmount = 0.0f;
    float sparkleColor = 0.62f, sparkleMotion = 0.28f, sparkleMix = 0.24f;
    float glowWarmth = 0.6f, glowBloom = 0.38f, glowMix = 0.24f;
    // This is not a parameter either. It is 64 bits wide and preset files write it as its own
    // attribute, after glowMix.
    std::int64_t seed = 1;

    int waveType = 0, osc2WaveType = 2;
    int osc1Coarse = 0, osc2Coarse = 0;
    float pulseWidth = 0.5f;
    bool pwmEnabled = false;
    float osc1Fine = 0.0f, osc2Fine = 0.0f;
    float oscMix = 0.52f;
    float gain = 1.0f;
    bool softClipEnabled = true;
    float attack = 0.006f, decay = 0.42f, sustain = 0.16f, release = 0.82f;
    float velocityToAmp = 0.0f, velocityToFilter = 0.0f;
    float cutoff = 3200.0f;
    float resonance = 0.16f;
    float filterEnvAmount = 0.12f, filterDrive = 0.24f, filterKeyTrack = 0.25f;
    bool filterBypass = false;
    // The table limits only the capture of these three: filterMode to 0..2, and filterModel and
    // filterSlope to 0..1. It sets no read or send limit for them.
    int filterMode = 0, filterModel = 0, filterSlope = 1;
    float glideTime = 0.0f;
    float whiteNoiseMix = 0.02f, pinkNoiseMix = 0.04f;
    float noiseColor = 0.5f;
    float noiseFilterCutoff = 9000.0f;
    int unisonVoices = 4;
    float unisonSpread = 14.0f, unisonPhaseWidth = 0.42f;
    bool unisonRandomPhaseEnabled = true;
    float chorusRate = 0.16f, chorusDepth = 0.44f, chorusMix = 0.26f;
    float ensembleRate = 0.11f, ensembleDepth = 0.58f, ensembleSpread = 0.72f, ensembleMix = 0.34f;
    float dimensionRate = 0.18f, dimensionDepth = 0.44f, dimensionSpread = 0.72f,
          dimensionTone = 0.62f, dimensionMix = 0.26f;
    bool delayEnabled = false;
    // Only its capture is limited, to 0..5, which is the same limit reverbType gets.
    int delayType = 0;
    float delayTime = 0.46f, delayFeedback = 0.28f, delayMix = 0.12f;
    int reverbType = 2;
    float reverbSize = 0.78f, reverbDamp = 0.48f, reverbMix = 0.32f;

    float lfo1Rate = 0.08f, lfo1Depth = 0.055f, lfo1Phase = 0.0f, lfo1Smooth = 0.08f,
          lfo1Bend = 0.5f, lfo1Bias = 0.5f;
    // The table row for this is a constant that is not read back from a file, and lfo2Target is
    // handled the same way. LFO 3 has no target member at all.
    int lfo1Target = 0;
    int lfo1Shape = 0;
    bool lfo2Enabled = false;
    float lfo2Rate = 0.1f, lfo2Depth = 0.015f, lfo2Phase = 0.0f, lfo2Smooth = 0.08f,
          lfo2Bend = 0.5f, lfo2Bias = 0.5f;
    int lfo2Target = 0;
    int lfo2Shape = 0;
    float lfo3Rate = 0.16f, lfo3Depth = 0.035f, lfo3Phase = 0.0f, lfo3Smooth = 0.08f,
          lfo3Bend = 0.5f, lfo3Bias = 0.5f;
    int lfo3Shape = 0;

    // Slot i pairs matrixSource[i], matrixTarget[i] and matrixAmount[i]. The table reads sources
    // within 0..27, targets within 0..126 and amounts within -1..1, and sets no send limit on any
    // of them. With the defaults, slot 0 runs from source 1 to target 10 at 0.3.
    std::array<int, numMatrixSlots> matrixSource { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    std::array<int, numMatrixSlots> matrixTarget { 10, 11, 5, 7, 8, 9, 93, 57, 52, 10, 48, 59 };
    std::array<float, numMatrixSlots> matrixAmount { 0.3f, 0.18f, 0.26f, 0.2f, 0.16f, 0.14f,
                                                     0.18f, 0.2f, 0.22f, 0.16f, 0.24f, 0.18f };

    int engine1Mode = 1, engine2Mode = 2, engine3Mode = 1;
    float engine1Mix = 0.44f, engine2Mix = 0.34f, engine3Mix = 0.22f;
    float rnd1Rate = 0.18f, rnd2Rate = 0.1f, rnd3Rate = 0.06f;
    float rnd1Depth = 0.1f, rnd2Depth = 0.075f, rnd3Depth = 0.05f;
    float rnd1Smooth = 0.3f, rnd2Smooth = 0.34f, rnd3Smooth = 0.38f;
    float rnd1Bias = 0.5f, rnd2Bias = 0.5f, rnd3Bias = 0.5f;
    int filter1Mode = 3, filter2Mode = 1, filter3Mode = 2;
    float env2Attack = 0.35f, env2Decay = 0.6f, env2Sustain = 0.72f, env2Release = 1.8f;
    float env3Attack = 1.2f, env3Decay = 0.9f, env3Sustain = 0.66f, env3Release = 2.9f;
    // The table limits only the capture of this value, to 0..3.
    int auraCharacter = 0;
    float auraAmount = 0.18f, auraMorph = 0.18f, auraRate = 0.045f;
    float harmonicGlowAmount = 0.12f, harmonicTilt = 0.5f;
    float airTextureAmount = 0.14f, airTextureColor = 0.44f;
    float env2Amount = 0.22f, env2Rate = 0.26f, env3Amount = 0.18f, env3Rate = 0.15f;
    float internalMotion1 = 0.14f, internalMotion2 = 0.1f, internalMotion3 = 0.12f;
    float slowDriftAmount = 0.1f;
    float voiceVariation = 0.12f;

    float halvoExciterContact = 0.35f, halvoExciterHardness = 0.45f, halvoExciterClick = 0.18f,
          halvoExciterFriction = 0.2f, halvoExciterTone = 0.5f, halvoExciterBlur = 0.35f,
          halvoExciterThump = 0.22f, halvoExciterBodySend = 0.3f, halvoExciterMaterialVariant = 0.33f,
          halvoExciterEnergy = 0.46f, halvoExciterVelocity = 0.5f, halvoExciterHumanize = 0.14f,
          halvoExciterMass = 0.36f, halvoExciterKnock = 0.22f, halvoExciterScrape = 0.18f,
          halvoExciterBow = 0.18f, halvoExciterPressure = 0.34f, halvoExciterGrain = 0.16f,
          halvoExciterBridge = 0.32f, halvoExciterDamping = 0.28f;

    float halvoBodyModalQ = 0.36f, halvoBodyBloom = 0.42f, halvoBodyCavity = 0.3f,
          halvoBodyShimmer = 0.28f, halvoBodyWood = 0.35f, halvoBodyGlass = 0.25f,
          halvoBodyMetal = 0.25f, halvoBodyDark = 0.2f, halvoBodyVariant = 0.33f,
          halvoBodySize = 0.5f, halvoBodyThickness = 0.44f, halvoBodyDensity = 0.48f,
          halvoBodyResonance = 0.38f, halvoBodyDecay = 0.46f, halvoBodySpread = 0.36f,
          halvoBodyDamping = 0.48f, halvoBodyKnock = 0.22f, halvoBodyAir = 0.3f,
          halvoBodyWarp = 0.18f, halvoBodyDrive = 0.2f;

    float halvoStringDamping = 0.58f, halvoStringStiffness = 0.22f, halvoStringSympathetic = 0.3f,
          halvoStringBodySend = 0.35f, halvoStringDual = 0.25f, halvoStringHarmonic = 0.3f,
          halvoStringBow = 0.18f, halvoStringOvertone = 0.24f;
};
