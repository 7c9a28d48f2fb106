#include "engine/QuorindEngine.h"

#include <cmath>
#include <cstring>

QuorindEngine::QuorindEngine (juce::AudioProcessorValueTreeState& parameters)
    : macroSource (parameters)
{
}

MacroFrame QuorindEngine::buildMacroFrame (const PresetData& sound) const noexcept
{
    return ::buildMacroFrame (macroSource.read (sound), sound);
}

int QuorindEngine::countActiveVoices() const noexcept
{
    int count = 0;
    for (const auto& voice : voices)
        count += voice.active ? 1 : 0;
    return count;
}

void QuorindEngine::publishTelemetry() noexcept
{
    // Records equal word for word to the last publication (idle voices, still LFOs) would
    // give the reader the same copy, so only a change is published.
    bool changed = false;

    for (size_t i = 0; i < voices.size(); ++i)
    {
        const auto record = makeVoiceTelemetry (voices[i]);
        if (std::memcmp (&record, &voiceTelemetry[i], sizeof (record)) != 0)
        {
            voiceTelemetry[i] = record;
            changed = true;
        }
    }

    for (size_t k = 0; k < lfoPhases.size(); ++k)
    {
        const double cycles = lfoPhases[k] / (2.0 * juce::MathConstants<double>::pi);
        const float phase = juce::jlimit (0.0f, 1.0f, (float) (cycles - std::floor (cycles)));
        if (std::memcmp (&phase, &lfoDisplayPhases[k], sizeof (phase)) != 0)
        {
            lfoDisplayPhases[k] = phase;
            changed = true;
        }
    }

    if (changed || ! skipWorkOnSilence)
        telemetryExchange.publish ({ voiceTelemetry, lfoDisplayPhases });
}

EnvelopeTelemetrySnapshot QuorindEngine::getEnvelopeTelemetrySnapshot() const noexcept
{
    const auto published = telemetryExchange.read();
    EnvelopeTelemetrySnapshot snapshot;

    for (size_t i = 0; i < snapshot.entries.size(); ++i)
    {
        const auto& record = published.voices[i];
        auto& entry = snapshot.entries[i];
        entry.active = record.active != 0;
        entry.held = record.held != 0;
        entry.released = record.released != 0;
        entry.note = record.note;
        entry.secondsSinceNoteOn = record.secondsSinceNoteOn;
        entry.secondsSinceRelease = record.secondsSinceRelease;
        entry.ampEnvelope = record.ampEnvelope;
        entry.env2 = record.env2;
        entry.env3 = record.env3;
        entry.brightnessFollower = record.brightnessFollower;
        entry.filterFollower = record.filterFollower;
    }

    return snapshot;
}

std::array<float, 3> QuorindEngine::getLfoDisplayPhases() const noexcept
{
    return telemetryExchange.read().lfoDisplayPhases;
}
