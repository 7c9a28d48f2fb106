#pragma once

#include <array>
#include <cstdint>

// What the audio thread tells the editor about the voices, without the voice record
// itself: the published per-voice record and the snapshot the message thread reads.

// What the editor's pages see of one voice: eleven 32-bit fields, rewritten every block.
struct VoiceTelemetry
{
    std::uint32_t active = 0;
    std::uint32_t held = 0;
    std::uint32_t released = 0;
    std::int32_t note = -1;
    float secondsSinceNoteOn = 0.0f;
    float secondsSinceRelease = 0.0f;
    float ampEnvelope = 0.0f;
    float env2 = 0.0f;
    float env3 = 0.0f;
    float brightnessFollower = 0.0f;
    float filterFollower = 0.0f;
};

static_assert (sizeof (VoiceTelemetry) == 11 * 4, "telemetry travels as eleven 32-bit words");

struct EnvelopeTelemetryEntry
{
    bool active = false;
    bool held = false;
    bool released = false;
    std::int32_t note = -1;
    float secondsSinceNoteOn = 0.0f;
    float secondsSinceRelease = 0.0f;
    float ampEnvelope = 0.0f;
    float env2 = 0.0f;
    float env3 = 0.0f;
    float brightnessFollower = 0.0f;
    float filterFollower = 0.0f;
};

inline constexpr int numQuorindVoices = 32;

struct EnvelopeTelemetrySnapshot
{
    std::array<EnvelopeTelemetryEntry, numQuorindVoices> entries {};
};
