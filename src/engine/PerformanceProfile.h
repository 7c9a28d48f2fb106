#pragma once

#include "engine/QuorindVoice.h"

#include <array>

// When a released voice may end early and when its model may rest.
struct VoiceEndThresholds
{
    float earlyAmp, earlyLevel, earlyEnv2;       // any mode: quiet released voices end
    float timedRelease, timedAmp, timedLevel;    // with timedEnd: released this long and quiet
    float skipAmp, skipLevel;                    // the model skips quiet released voices under reduced detail
    float saverLevel, saverAmp, saverRelease;    // with saverEnd: after the level follower
};

// What a performance mode changes, in one row: how many voices sound and how soon tails
// are freed, which details each stage renders (some from a number of voices sounding
// when a render call starts), and which stages run at all.
struct PerformanceProfile
{
    const char* name;

    // Voices.
    int voiceLimit;
    float killThreshold;         // the kill pass frees tails below this level before a note takes a voice
    int unisonAlone, unisonBusy; // unison voices with one voice sounding and with more; 0: the sound's own
    std::array<float, 3> releaseCaps; // amplitude, filter and third envelope releases at note start, seconds
    bool evenUnisonPhases;       // unison start phases spread over the phase width

    // Render details, from this many voices sounding (0: always, neverFromVoices: never).
    int reducedQualityFrom;      // one sine for the oscillators, no filter section, no resonance engine
    int reducedModelsFrom;       // the oscillators stand in for the resonator engines
    int reducedDetailFrom;       // fewer partials and refreshes
    int controlRefreshMask;      // per-voice control refresh every mask + 1 samples with full detail
    int reducedDetailRefreshMask;
    int globalRefreshMask;       // the global matrix's refresh
    std::array<int, 3> bodyModes; // with 1, 2 and 3 or more voices sounding
    bool singleModalPartial;     // the resonators' modal source plays its first partial only
    bool pannedVoices;           // else every voice goes to both sides alike

    // Voice ends.
    VoiceEndThresholds quietEnd;
    VoiceEndThresholds busyQuietEnd;
    int busyEndFrom;
    bool timedEnd;
    bool saverEnd;

    // Stages.
    bool glassTexture;
    bool modulationEffects;      // band saturation, chorus, ensemble, dimension, glass and glow
    float reverbSendScale;
    bool reverbPreStage;         // pre-delay and filters before the framework reverb
    bool lightReverb;            // the light reverb instead of the framework reverb

    static constexpr int neverFromVoices = numQuorindVoices + 1;

    // The thresholds for a call that starts with `activeVoices` sounding.
    const VoiceEndThresholds& endThresholds (int activeVoices) const noexcept
    {
        return activeVoices >= busyEndFrom ? busyQuietEnd : quietEnd;
    }

    int bodyModeCount (int activeVoices) const noexcept
    {
        return bodyModes[(size_t) (activeVoices <= 1 ? 0 : (activeVoices == 2 ? 1 : 2))];
    }
};

// The profile of a performance mode (0 Full, 1 Optimal, 2 CPU Saver, 3 Ultra Saver).
const PerformanceProfile& performanceProfile (int performanceMode) noexcept;
