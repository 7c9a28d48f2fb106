#include "engine/CoreOscillator.h"
#include "engine/EngineMath.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

int computeEffectiveUnisonVoices (int unisonVoices, int performanceMode, int activeVoiceCount) noexcept
{
    if (performanceMode == performanceFull)
        return clampValue (unisonVoices, 1, 16);

    if (performanceMode == performanceOptimal)
        return activeVoiceCount == 1 ? std::min (unisonVoices, 2) : 1;

    return 1;
}

// Stub until the oscillators land: only unison slot 0, at the voice's frequency.
void updateVoicePhaseDelta (QuorindVoice& voice, const PresetData&, double sampleRate, int) noexcept
{
    voice.osc1UnisonIncrements.fill (0.0);
    voice.osc2UnisonIncrements.fill (0.0);
    voice.osc1UnisonIncrements[0] = voice.currentFrequency * twoPi / sampleRate;
    voice.osc2UnisonIncrements[0] = voice.osc1UnisonIncrements[0];
}

// Stub: the increments of law A stay.
void refreshUnisonIncrements (QuorindVoice&, const RenderCallContext&, const SampleContext&) noexcept {}

// Stub: a plain sine on unison slot 0.
float renderLegacyCoreOscillator (QuorindVoice& voice, bool secondOscillator, float, float, float,
                                  const RenderCallContext&) noexcept
{
    auto& phases = secondOscillator ? voice.osc2UnisonPhases : voice.osc1UnisonPhases;
    const auto& increments = secondOscillator ? voice.osc2UnisonIncrements : voice.osc1UnisonIncrements;
    const float y = std::sin ((float) phases[0]);
    phases[0] = advancePhase (phases[0], increments[0]);
    return y;
}

// Stub: a plain sine.
float waveByType (int, double phase, float, float, float) noexcept
{
    return std::sin ((float) phase);
}

// Stub: oscillator 1 alone.
float renderCoreOscillators (QuorindVoice& voice, const RenderCallContext& call) noexcept
{
    return 0.85f * renderLegacyCoreOscillator (voice, false, 0.0f, 0.0f, 0.0f, call);
}

float renderReducedQualitySine (QuorindVoice& voice, const RenderCallContext& call) noexcept
{
    const double coarseRatio = std::pow (2.0, call.sound.osc1Coarse / 12.0);
    voice.internalPhases[0] = advancePhase (voice.internalPhases[0],
                                            voice.currentFrequency * coarseRatio * twoPi * call.dt);
    return 0.42f * std::sin ((float) voice.internalPhases[0]);
}
