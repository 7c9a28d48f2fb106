#include "engine/QuorindVoice.h"

#include <algorithm>

void QuorindVoice::reset() noexcept
{
    // Only a sounding voice writes its string lines, and the reset that silenced it emptied
    // them: an idle voice's 32 KB of lines are left alone (a panic resets every voice).
    const bool linesMayHoldSignal = active;

    note = -1;
    velocity = 0.0f;
    ampVelocityAmount = 0.0f;
    filterVelocityAmount = 0.0f;
    glideTime = 0.0f;
    active = false;
    released = false;
    gate = false;
    secondsSinceNoteOn = 0.0;
    secondsSinceRelease = 0.0;
    noteFrequency = 440.0;
    currentFrequency = 440.0;
    targetFrequency = 440.0;

    internalPhases.fill (0.0);
    osc1UnisonPhases.fill (0.0);
    osc1UnisonIncrements.fill (0.0);
    osc2UnisonPhases.fill (0.0);
    osc2UnisonIncrements.fill (0.0);
    voiceNoiseState = 1;

    resonancePhases.fill (0.0);
    resonanceStates.fill (0.0f);
    resonanceDriftPhase = 0.0;
    resonanceStepPhase = 0.0;
    resonanceRandomA = 0.0f;
    resonanceRandomANext = 0.0f;
    resonanceRandomB = 0.2f;
    resonanceRandomBNext = 0.7f;

    voiceRandom.fill (0.0f);
    voiceBias = 0.0f;
    smoothedPulseWidth = 0.5f;
    smoothedCutoff = 2000.0f;
    smoothedResonance = 0.7f;
    motionWalk = 0.0f;
    motionWalkTarget = 0.0f;
    pitchOffsetCents = 0.0f;
    panOffset = 0.0f;
    spreadOffset = 0.0f;
    attackScale = 1.0f;
    releaseScale = 1.0f;
    brightnessOffset = 0.0f;
    resonanceOffset = 0.0f;

    brightnessFollower = 0.0f;
    filterFollower = 0.0f;
    env3Follower = 0.0f;
    ampEnvelopeValue = 0.0f;
    env2Value = 0.0f;
    env3Value = 0.0f;
    outputLevel = 0.0f;
    fadeInRamp = 0.0f;
    stealCarry = 0.0f;
    sideSmoother = 0.0f;
    panSmoother = 0.0f;
    resonanceOutput = 0.0f;
    dcBlockerInput = 0.0f;
    dcBlockerOutput = 0.0f;

    for (auto& stages : ladderStages)
        stages.fill (0.0f);
    ladderCachedCutoff.fill (-1.0f);
    ladderCachedResonance.fill (-1.0f);
    ladderG.fill (0.0f);
    ladderK.fill (0.0f);
    ladderRefreshCountdown.fill (0);
    rippleStates.fill (0.0f);

    if (linesMayHoldSignal)
    {
        stringLineA.fill (0.0f);
        stringLineB.fill (0.0f);
    }
    stringWriteIndices.fill (0);
    stringStates.fill (0.0f);
    exciterStates.fill (0.0f);
    modalY1.fill (0.0f);
    modalY2.fill (0.0f);

    ampEnvelope.reset();
    env2Envelope.reset();
    env3Envelope.reset();
    filter1.reset();
    filter2.reset();
}

VoiceTelemetry makeVoiceTelemetry (const QuorindVoice& voice) noexcept
{
    VoiceTelemetry record;

    if (! voice.active)
        return record;

    const auto unit = [] (float value) { return value < 0.0f ? 0.0f : std::min (value, 1.0f); };

    record.active = 1;
    record.held = voice.gate ? 1u : 0u;
    record.released = voice.released ? 1u : 0u;
    record.note = voice.note;
    record.secondsSinceNoteOn = (float) voice.secondsSinceNoteOn;
    record.secondsSinceRelease = (float) voice.secondsSinceRelease;
    record.ampEnvelope = unit (voice.ampEnvelopeValue);
    record.env2 = unit (voice.env2Value);
    record.env3 = unit (voice.env3Value);
    record.brightnessFollower = unit (voice.brightnessFollower);
    record.filterFollower = unit (voice.filterFollower);
    return record;
}
