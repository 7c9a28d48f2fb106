/*
 * Checks VoiceEnvelope against juce::ADSR. Both get the same sample rate, the same parameters and
 * the same scripted events, and every output sample is compared bit for bit along with their
 * isActive flags. Each case lists its events by sample index. Before each sample is drawn, all
 * events at that index are applied to both envelopes in list order, so several events may share
 * one sample. The first sample that differs stops the case and reports its index.
 */
#include "engine/VoiceEnvelope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// What happens to both envelopes before a sample is taken.
struct EnvelopeEvent
{
    // The four calls both envelopes receive. Only setParameters reads the parameters field, which
    // stays zeroed for the other kinds.
    enum Kind { noteOn, noteOff, reset, setParameters };
    // Index of the sample before which the event is applied. Events in a case must be in
    // non-decreasing order of sample: the loop only looks at the next unapplied event, so an
    // out-of-order event would block every event after it.
    int sample;
    Kind kind;
    juce::ADSR::Parameters parameters {};
};

// A named scenario: the starting rate and parameters, the scripted events, and how many samples to
// compare.
struct EnvelopeCase
{
    const char* name;
    double sampleRate;
    juce::ADSR::Parameters parameters;
    std::vector<EnvelopeEvent> events;
    // Number of samples drawn. Events at or beyond this index never run.
    int samples;
};

// Compares raw bits. So 0.0 and -0.0 count as different, and a NaN matches an identical NaN, which
// operator== would reject.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// The voice envelope must give the framework's ADSR's every value, bit for bit, and its
// activity, through each stage change, including parameters changed in the middle of a stage.
TEST (VoiceEnvelope, MatchesTheFrameworkEnvelopeBitForBit)
{
    using E = EnvelopeEvent;
    // Parameters are given as attack, decay, sustain and release in seconds, with sustain as a
    // level. For example, "release in the attack" at 44.1 kHz has a 0.05 s attack of 2205 samples
    // and releases at sample 300, well inside it.
    const std::vector<EnvelopeCase> cases {
        { "all stages", 48000.0, { 0.01f, 0.02f, 0.4f, 0.03f }, { { 0, E::noteOn }, { 2000, E::noteOff } }, 4000 },
        { "release in the attack", 44100.0, { 0.05f, 0.1f, 0.5f, 0.01f }, { { 0, E::noteOn }, { 300, E::noteOff } }, 1200 },
        { "release in the decay", 96000.0, { 0.001f, 0.2f, 0.25f, 0.005f }, { { 0, E::noteOn }, { 500, E::noteOff } }, 2000 },
        { "no attack", 48000.0, { 0.0f, 0.01f, 0.6f, 0.01f }, { { 0, E::noteOn }, { 900, E::noteOff } }, 1800 },
        { "no decay", 48000.0, { 0.002f, 0.0f, 0.7f, 0.004f }, { { 0, E::noteOn }, { 400, E::noteOff } }, 800 },
        { "no attack, no decay", 48000.0, { 0.0f, 0.0f, 0.3f, 0.002f }, { { 0, E::noteOn }, { 50, E::noteOff } }, 300 },
        { "no release", 48000.0, { 0.001f, 0.001f, 0.5f, 0.0f }, { { 0, E::noteOn }, { 200, E::noteOff } }, 300 },
        { "sustain at zero", 48000.0, { 0.001f, 0.003f, 0.0f, 0.01f }, { { 0, E::noteOn }, { 400, E::noteOff } }, 900 },
        { "sustain at full", 48000.0, { 0.001f, 0.003f, 1.0f, 0.01f }, { { 0, E::noteOn }, { 400, E::noteOff } }, 1000 },
        { "note again while releasing", 48000.0, { 0.003f, 0.003f, 0.5f, 0.02f },
          { { 0, E::noteOn }, { 400, E::noteOff }, { 600, E::noteOn }, { 900, E::noteOff } }, 2000 },
        { "reset and start again", 48000.0, { 0.003f, 0.003f, 0.5f, 0.02f },
          { { 0, E::noteOn }, { 100, E::reset }, { 150, E::noteOn } }, 600 },
        { "off while idle", 48000.0, { 0.003f, 0.003f, 0.5f, 0.02f }, { { 10, E::noteOff }, { 20, E::noteOn } }, 400 },
        { "sustain moved while held", 48000.0, { 0.001f, 0.001f, 0.5f, 0.01f },
          { { 0, E::noteOn }, { 300, E::setParameters, { 0.001f, 0.001f, 0.8f, 0.01f } }, { 500, E::noteOff } }, 1200 },
        { "attack dropped in the attack", 48000.0, { 0.01f, 0.01f, 0.5f, 0.01f },
          { { 0, E::noteOn }, { 100, E::setParameters, { 0.0f, 0.01f, 0.5f, 0.01f } } }, 1000 },
        { "attack and decay dropped in the attack", 48000.0, { 0.01f, 0.01f, 0.5f, 0.01f },
          { { 0, E::noteOn }, { 100, E::setParameters, { 0.0f, 0.0f, 0.5f, 0.01f } } }, 400 },
        { "decay dropped in the decay", 48000.0, { 0.001f, 0.05f, 0.2f, 0.01f },
          { { 0, E::noteOn }, { 200, E::setParameters, { 0.001f, 0.0f, 0.2f, 0.01f } } }, 400 },
        { "sustain raised above the decay", 48000.0, { 0.001f, 0.05f, 0.2f, 0.01f },
          { { 0, E::noteOn }, { 200, E::setParameters, { 0.001f, 0.05f, 0.99f, 0.01f } } }, 400 },
        { "release dropped in the release", 48000.0, { 0.001f, 0.001f, 0.5f, 0.05f },
          { { 0, E::noteOn }, { 200, E::noteOff }, { 300, E::setParameters, { 0.001f, 0.001f, 0.5f, 0.0f } } }, 500 },
        { "rates changed in the release", 48000.0, { 0.001f, 0.001f, 0.5f, 0.05f },
          { { 0, E::noteOn }, { 200, E::noteOff }, { 300, E::setParameters, { 0.001f, 0.001f, 0.9f, 0.2f } } }, 2000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh pair is made per case, so no state carries from one case into the next.
        juce::ADSR reference;
        VoiceEnvelope envelope;
        // Rate is set before parameters on both, and both receive identical calls in identical
        // order.
        reference.setSampleRate (c.sampleRate);
        envelope.setSampleRate (c.sampleRate);
        reference.setParameters (c.parameters);
        envelope.setParameters (c.parameters);

        // Cursor into the event list. It only advances past events whose sample equals the current
        // index.
        size_t next = 0;
        for (int i = 0; i < c.samples; ++i)
        {
            for (; next < c.events.size() && c.events[next].sample == i; ++next)
            {
                const auto& event = c.events[next];
                switch (event.kind)
                {
                    // The reference is always called before the envelope, and neither can see the
                    // other's state.
                    case E::noteOn:        reference.noteOn(); envelope.noteOn(); break;
                    case E::noteOff:       reference.noteOff(); envelope.noteOff(); break;
                    case E::reset:         reference.reset(); envelope.reset(); break;
                    case E::setParameters: reference.setParameters (event.parameters); envelope.setParameters (event.parameters); break;
                }
            }

            // Samples are drawn after the events are applied, so an event at sample i already
            // shapes sample i.
            const float expected = reference.getNextSample();
            const float actual = envelope.getNextSample();
            ASSERT_TRUE (sameBits (expected, actual)) << "sample " << i << ": " << expected << " against " << actual;
            // Activity must also agree on every sample, including the one where a release
            // finishes.
            ASSERT_EQ (reference.isActive(), envelope.isActive()) << "sample " << i;
        }
    }
}
} // namespace
