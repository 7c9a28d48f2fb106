#pragma once

#include <juce_core/juce_core.h>
#include <array>

// A closed range of single-precision values that INSPIRE draws from.
struct DrawRange
{
    float min = 0.0f, max = 0.0f;

    // min + (max - min) x one nextFloat(), in single precision.
    float draw (juce::Random& random) const noexcept { return min + (max - min) * random.nextFloat(); }
};

// One of the eight sound archetypes INSPIRE starts from. The first block is the
// archetype itself; the second holds the values that follow from it (the body type
// decides the reverb type and aura character, the delay switch and liveliness the
// delay type, and so on), written out so that every archetype reads as one row.
struct ArchetypeProfile
{
    const char* category;
    const char* name;
    int exciterStep, morphMode, stringStep, waveType, osc2WaveType, osc2Coarse;
    DrawRange attack, decay, sustain, release, cutoff, resonance, motion, width, space, air,
              warmth, depth, lfo1Depth, slowDriftAmount;
    bool delay, ensemble, dimension;

    int reverbType, delayType, auraCharacter;
    DrawRange oscMix, whiteNoiseMix, pinkNoiseMix, noiseFilterCutoff, filterDrive, filterKeyTrack,
              chorusRate, ensembleAmount, delayTime, reverbDamp, reverbMix, auraAmount,
              airTextureAmount, toneCutoff;

    // A lively archetype moves a lot: longer delays, faster chorus, more aura.
    bool isLively() const noexcept { return motion.max > 0.7f; }
};

inline constexpr int numArchetypes = 8;

const std::array<ArchetypeProfile, numArchetypes>& getArchetypeProfiles();
