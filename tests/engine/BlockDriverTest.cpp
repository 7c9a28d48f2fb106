/*
 * Drives the engine host block by block and checks what its state shows afterwards. The checks
 * cover MIDI events at their sample offsets, per-key held counts, the voice limit and stealing in
 * each performance mode, and how quickly the saver modes end a released voice. They also cover
 * exact silence before the first note, bit-identical output from two fresh hosts, identical
 * channels in mode 3, finite output at extreme rates and layouts, the panic and reseeding when a
 * preset is handed over, the telemetry snapshot, and empty string lines in idle voices. Every test
 * builds hosts with makeHost, feeds them through renderBlock or render, and reads the engine
 * through engineOf and voiceForNote.
 */
#include "engine/EngineTestSupport.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// One row of the MIDI table. The fields after releasedKeys have defaults, so a row can stop early:
// -1 skips the rendered-length check and silent defaults to false.
struct MidiCase
{
    const char* name;
    std::vector<MidiAt> events;          // all in one block of EngineHostTest::blockSize samples
    std::map<int, int> heldCounts;       // key -> expected count
    std::vector<int> soundingKeys;       // active and gated
    std::vector<int> releasedKeys;       // active and released
    int renderedSamplesOfFirstKey = -1;  // samples the first sounding/released key rendered, if checked
    bool silent = false;                 // the block stays exactly silent
};

// Builds an event from raw bytes, for messages the named helpers do not build, such as a note-on
// with velocity 0.
MidiAt rawAt (int position, std::vector<juce::uint8> bytes) { return { position, std::move (bytes) }; }

// Offsets cycle through 0 to 199 and channels through 1 to 16, so 70 note-ons repeat the same key
// on every channel several times over.
std::vector<MidiAt> manyNoteOns (int key, int count)
{
    std::vector<MidiAt> events;
    for (int i = 0; i < count; ++i)
        events.push_back (noteOnAt (i % 200, key, 90, 1 + i % 16));
    return events;
}

// Built once on first use. Fields are positional in declaration order: name, events, held counts,
// sounding keys, released keys, rendered samples, silent.
const std::vector<MidiCase>& midiCases()
{
    static const std::vector<MidiCase> cases {
        { "note on", { noteOnAt (10, 60) }, { { 60, 1 } }, { 60 }, {}, 246 },
        { "second note-on of a held key on another channel starts nothing",
          { noteOnAt (0, 60, 100, 1), noteOnAt (20, 60, 100, 2) }, { { 60, 2 } }, { 60 }, {} },
        { "the voice waits for the last of two overlapping note-ons",
          { noteOnAt (0, 60, 100, 1), noteOnAt (5, 60, 100, 3), noteOffAt (9, 60, 1) }, { { 60, 1 } }, { 60 }, {} },
        { "note-off on any channel releases", { noteOnAt (0, 60, 100, 1), noteOffAt (30, 60, 16) },
          { { 60, 0 } }, {}, { 60 } },
        { "note-off for a key not held changes nothing", { noteOnAt (0, 60), noteOffAt (3, 61) },
          { { 60, 1 }, { 61, 0 } }, { 60 }, {} },
        { "note-on with velocity 0 is a note-off", { noteOnAt (0, 60), rawAt (100, { 0x90, 60, 0 }) },
          { { 60, 0 } }, {}, { 60 } },
        // Released before its first sample, both envelopes go idle at once and the voice ends.
        { "note-on and note-off at one offset release before any sample",
          { noteOnAt (50, 60), noteOffAt (50, 60) }, { { 60, 0 } }, {}, {}, -1, true },
        { "controller 123 releases every voice", { noteOnAt (0, 60), noteOnAt (0, 64), controllerAt (100, 123) },
          { { 60, 0 }, { 64, 0 } }, {}, { 60, 64 } },
        { "controller 120 releases every voice", { noteOnAt (0, 60, 100, 4), controllerAt (100, 120, 0, 9) },
          { { 60, 0 } }, {}, { 60 } },
        { "other messages are ignored",
          { noteOnAt (0, 60), controllerAt (10, 121), controllerAt (11, 64, 127), rawAt (12, { 0xE0, 0, 0x40 }),
            rawAt (13, { 0xC0, 5 }), rawAt (14, { 0xA0, 60, 20 }), rawAt (15, { 0xF0, 0x7E, 0x01, 0xF7 }) },
          { { 60, 1 } }, { 60 }, {}, 256 },
        { "a key's count saturates at 64", manyNoteOns (60, 70), { { 60, 64 } }, { 60 }, {} },
        { "an event before the block acts at its first sample", { noteOnAt (-5, 60) }, { { 60, 1 } }, { 60 }, {}, 256 },
        { "an event after the block acts after its last sample", { noteOnAt (EngineHostTest::blockSize + 10, 60) },
          { { 60, 1 } }, { 60 }, {}, 0 },
    };
    return cases;
}
} // namespace

class BlockDriverTest : public EngineHostTest {};

TEST_F (BlockDriverTest, MidiEventsActAtTheirOffsetsOnHeldCountsAndVoices)
{
    for (const auto& testCase : midiCases())
    {
        // Attaches the case name to every failure reported inside this iteration.
        SCOPED_TRACE (testCase.name);
        // A new host for each case, so no held count or voice carries over from the previous row.
        auto& host = makeHost();
        renderBlock (host); // prepared, the start-up sound handed over

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (const auto& event : testCase.events)
            midi.addEvent (event.bytes.data(), (int) event.bytes.size(), event.position);
        host.processBlock (buffer, midi);

        // The processor consumes every incoming event and hands back an empty MIDI buffer.
        EXPECT_TRUE (midi.isEmpty());
        if (testCase.silent)
        {
            EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
        }

        const auto& engine = engineOf (host);
        for (const auto& [key, count] : testCase.heldCounts)
            EXPECT_EQ (engine.heldNoteCounts[(size_t) key], count) << "key " << key;

        for (int key : testCase.soundingKeys)
        {
            const auto* voice = voiceForNote (host, key);
            ASSERT_NE (voice, nullptr) << "key " << key;
            EXPECT_TRUE (voice->gate);
            EXPECT_FALSE (voice->released);
        }

        for (int key : testCase.releasedKeys)
        {
            const auto* voice = voiceForNote (host, key);
            ASSERT_NE (voice, nullptr) << "key " << key;
            EXPECT_FALSE (voice->gate);
            EXPECT_TRUE (voice->released);
        }

        // The total must equal sounding plus released, so no extra voice may start, for example
        // for a second note-on of a held key.
        EXPECT_EQ (activeVoices (host), (int) (testCase.soundingKeys.size() + testCase.releasedKeys.size()));

        if (testCase.renderedSamplesOfFirstKey >= 0)
        {
            // The length check uses the first sounding key, or the first released key when none
            // sounds.
            const int key = ! testCase.soundingKeys.empty() ? testCase.soundingKeys.front() : testCase.releasedKeys.front();
            const auto* voice = voiceForNote (host, key);
            ASSERT_NE (voice, nullptr);
            // Seconds are converted to samples at 48 kHz. A note at offset 10 renders 246 samples,
            // ten fewer than the 256 of a note at offset 0 in the rows below.
            EXPECT_EQ (std::lround (voice->secondsSinceNoteOn * 48000.0), testCase.renderedSamplesOfFirstKey);
            if (voice->released)
            {
                EXPECT_EQ (voice->secondsSinceRelease, voice->secondsSinceNoteOn);
            }
        }
    }
}

TEST_F (BlockDriverTest, AllNotesOffMarksIdleVoicesAsReleasedToo)
{
    auto& host = makeHost();
    // Controller 123 at offset 10 follows the note-on at 0 within one block.
    renderBlock (host, { noteOnAt (0, 60), controllerAt (10, 123) });

    // Every voice slot is checked, including slots that never played.
    for (const auto& voice : engineOf (host).voices)
    {
        EXPECT_TRUE (voice.released);
        EXPECT_FALSE (voice.gate);
    }

    // A second note-off restarts nothing but keeps the voice releasing.
    renderBlock (host, { noteOffAt (0, 60) });
    // The voice for key 60 is still found, so the extra note-off neither ended nor restarted it.
    EXPECT_NE (voiceForNote (host, 60), nullptr);
}

TEST_F (BlockDriverTest, VoiceLimitAndStealingFollowThePerformanceMode)
{
    struct ModeCase { int mode; int limit; };

    // Voice limit per performance mode: 16, 12, 3 and 2 for modes 0 to 3.
    for (const auto& modeCase : { ModeCase { 0, 16 }, ModeCase { 1, 12 }, ModeCase { 2, 3 }, ModeCase { 3, 2 } })
    {
        SCOPED_TRACE ("mode " + std::to_string (modeCase.mode));
        auto& host = makeHost();
        setParameter (host, "performanceMode", (float) modeCase.mode);
        renderBlock (host);

        // One key more than the limit, all held: the last is dropped although idle voices exist.
        const int firstKey = 40;
        // Sends limit + 1 note-ons, each in its own 16-sample block. In mode 2, for example, keys
        // 40 to 42 sound and key 43 is dropped.
        for (int i = 0; i <= modeCase.limit; ++i)
            renderBlock (host, { noteOnAt (0, firstKey + i) }, 16);

        const int droppedKey = firstKey + modeCase.limit;
        EXPECT_EQ (activeVoices (host), modeCase.limit);
        EXPECT_EQ (voiceForNote (host, droppedKey), nullptr);
        // The dropped key still counts as held even though no voice plays it.
        EXPECT_EQ (engineOf (host).heldNoteCounts[(size_t) droppedKey], 1);

        // Two silent blocks let the held voices produce output before one of them is stolen.
        renderSilence (host, 2);

        // Releasing a key lets a new note steal that voice while it is still audible.
        const auto* released = voiceForNote (host, firstKey + 1);
        ASSERT_NE (released, nullptr);
        // The slot index is taken by pointer difference within the voices array, so the new note
        // can be checked for landing in the same slot.
        const auto slot = released - engineOf (host).voices.data();
        // A nonzero last output, checked below, shows the voice was still audible when it was
        // taken over.
        const float lastOutput = released->dcBlockerOutput;

        // The note-off and the new note-on share offset 0 in a one-sample block, so the release
        // and the steal happen together.
        renderBlock (host, { noteOffAt (0, firstKey + 1), noteOnAt (0, 90) }, 1);

        const auto* stolen = voiceForNote (host, 90);
        ASSERT_NE (stolen, nullptr);
        EXPECT_EQ (stolen - engineOf (host).voices.data(), slot);
        EXPECT_EQ (voiceForNote (host, firstKey + 1), nullptr);
        EXPECT_EQ (activeVoices (host), modeCase.limit);
        // The value carried over from the stolen voice may not exceed 0.08 in magnitude.
        EXPECT_LE (std::abs (stolen->stealCarry), 0.08f);
        EXPECT_NE (lastOutput, 0.0f);
    }
}

TEST_F (BlockDriverTest, TheSaverModesEndAReleasedVoiceInTime)
{
    // latestEnd is the time in seconds by which the released voice must be gone: 1.1 in mode 2 and
    // 0.62 in mode 3.
    struct SaverCase { int mode; double latestEnd; };

    for (const auto& saverCase : { SaverCase { 2, 1.1 }, SaverCase { 3, 0.62 } })
    {
        SCOPED_TRACE ("mode " + std::to_string (saverCase.mode));
        auto& host = makeHost();
        setParameter (host, "performanceMode", (float) saverCase.mode);
        setParameter (host, "release", 30.0f);
        renderBlock (host, { noteOnAt (0, 60) });
        // The note is held for 40 blocks before its note-off.
        renderSilence (host, 40);

        renderBlock (host, { noteOffAt (0, 60) });
        // Converts the deadline to whole blocks, rounding up; for example, 1.1 s is 52800 samples
        // at 48 kHz.
        renderSilence (host, (int) std::ceil (saverCase.latestEnd * 48000.0 / blockSize));
        EXPECT_EQ (activeVoices (host), 0);
    }
}

//==============================================================================
TEST_F (BlockDriverTest, TheOutputIsSilentBeforeTheFirstNote)
{
    // All four modes, 40 empty blocks each; ASSERT_EQ stops at the first sample that is not
    // exactly zero.
    for (int mode = 0; mode < 4; ++mode)
    {
        auto& host = makeHost();
        setParameter (host, "performanceMode", (float) mode);

        for (int block = 0; block < 40; ++block)
        {
            const auto buffer = renderBlock (host);
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (channel, i), 0.0f) << "mode " << mode << " block " << block;
        }
    }
}

TEST_F (BlockDriverTest, TwoFreshInstancesGiveTheSameOutputBitForBit)
{
    const auto phrase = OfflineHost::makeDemoPhrase();

    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        auto& first = makeHost();
        auto& second = makeHost();

        for (auto* host : { &first, &second })
        {
            // Both hosts get the same matrix setting and mode before either renders, so they
            // differ only in being separate instances.
            silenceMatrix (*host);
            setParameter (*host, "performanceMode", (float) mode);
        }

        // Two seconds of the demo phrase at 48 kHz, 96000 samples.
        const auto a = first.render (phrase, 48000 * 2);
        const auto b = second.render (phrase, 48000 * 2);

        // Rules out a match that holds only because both outputs are silent.
        ASSERT_GT (a.getMagnitude (0, a.getNumSamples()), 0.001f);
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_EQ (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                                    sizeof (float) * (size_t) a.getNumSamples()), 0);
    }
}

// Mode 3 must write byte-identical left and right channels over three seconds of the demo phrase.
TEST_F (BlockDriverTest, UltraSaverPlaysTheSameSignalOnBothChannels)
{
    auto& host = makeHost();
    setParameter (host, "performanceMode", 3.0f);
    const auto output = host.render (OfflineHost::makeDemoPhrase(), 48000 * 3);

    ASSERT_GT (output.getMagnitude (0, output.getNumSamples()), 0.001f);
    EXPECT_EQ (std::memcmp (output.getReadPointer (0), output.getReadPointer (1),
                            sizeof (float) * (size_t) output.getNumSamples()), 0);
}

TEST_F (BlockDriverTest, NotesSoundAndStayFiniteInEveryModeRateAndLayout)
{
    // The extreme keys at a low rate push the phase steps of the top notes past 2 pi.
    juce::MidiMessageSequence sequence = OfflineHost::makeDemoPhrase();
    for (int key : { 0, 127, 120, 5 })
    {
        // Keys 0, 5, 120 and 127 on channel 2, held from 0.2 s to 1.2 s.
        sequence.addEvent (juce::MidiMessage::noteOn (2, key, 1.0f).withTimeStamp (0.2));
        sequence.addEvent (juce::MidiMessage::noteOff (2, key).withTimeStamp (1.2));
    }
    // Sorting puts the added events in time order with the phrase's own events.
    sequence.sort();

    // Hosts can pass any positive rate: the lowest must neither crash nor give up on
    // finite output, where no size derived from the rate may reach 0.
    for (const double rate : { 1.0, 100.0, 8000.0, 44100.0, 96000.0, 768000.0 })
        for (const bool mono : { false, true })
            for (int mode = 0; mode < 4; ++mode)
            {
                SCOPED_TRACE ("rate " + std::to_string (rate) + (mono ? " mono" : " stereo") + " mode " + std::to_string (mode));
                auto& host = makeHost (rate, mono);
                setParameter (host, "performanceMode", (float) mode);
                // At rate 1.0, two seconds is only 2 samples, so the length falls back to four
                // blocks.
                const auto output = host.render (sequence, std::max (4 * blockSize, (int) (rate * 2.0)));

                EXPECT_TRUE (allFinite (output));
                // Audible output is required only from 8000 Hz up; below that, only finiteness is
                // checked.
                if (rate >= 8000.0)
                {
                    EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.001f);
                }

                // Every stored internal phase must lie below 2π after rendering, even where one
                // step exceeds a whole cycle.
                for (const auto& voice : engineOf (host).voices)
                    for (double phase : voice.internalPhases)
                        EXPECT_LT (phase, 2.0 * juce::MathConstants<double>::pi);
            }
}

//==============================================================================
TEST_F (BlockDriverTest, ANewlyAppliedSoundStopsEveryVoiceAndReseedsTheNotes)
{
    auto& host = makeHost();
    auto& processor = host.getQuorindProcessor();
    renderBlock (host);

    // What the note start drew for the second note of a chord.
    const auto playChord = [&]
    {
        renderBlock (host, { noteOnAt (0, 60), noteOnAt (0, 67) });
        std::vector<double> drawn;
        if (const auto* voice = voiceForNote (host, 67))
        {
            drawn.assign (voice->internalPhases.begin(), voice->internalPhases.end());
            drawn.insert (drawn.end(), { (double) voice->voiceNoiseState, (double) voice->voiceBias,
                                         (double) voice->stringWriteIndices[1], voice->osc2UnisonPhases[15] });
        }
        return drawn;
    };

    // The block after applyPresetData takes the hand-over, so the first chord starts on the new
    // sound.
    processor.applyPresetData (processor.getFactoryPresets()[3]);
    renderBlock (host);
    const auto first = playChord();
    ASSERT_FALSE (first.empty());

    // Reapplying the same preset while 60 and 67 are still held triggers the panic under test.
    processor.applyPresetData (processor.getFactoryPresets()[3]);
    renderBlock (host, {}, 0); // even a block of no samples takes the hand-over
    // The pending flag clears once the block has taken the hand-over.
    EXPECT_FALSE (processor.presetApplyPending.load());
    // Voices and held counts are cleared, although neither key received a note-off.
    EXPECT_EQ (activeVoices (host), 0);
    for (int count : engineOf (host).heldNoteCounts)
        EXPECT_EQ (count, 0);

    // A note-off for a key held before the panic releases nothing.
    renderBlock (host, { noteOffAt (0, 60) });
    EXPECT_EQ (activeVoices (host), 0);

    // Equal draws show that the hand-over resets whatever the note start draws from, so the chord
    // starts the same as after the first application.
    EXPECT_EQ (playChord(), first);
}

TEST_F (BlockDriverTest, TelemetryShowsTheVoicesOfTheLastBlock)
{
    auto& host = makeHost();
    auto& processor = host.getQuorindProcessor();

    // Before any block, every entry is inactive with note -1.
    for (const auto& entry : processor.getEnvelopeTelemetrySnapshot().entries)
    {
        EXPECT_FALSE (entry.active);
        EXPECT_EQ (entry.note, -1);
    }

    // Key 64 stays held; key 67 starts at 0 and is released at offset 100 of the same block.
    renderBlock (host, { noteOnAt (0, 64), noteOnAt (0, 67), noteOffAt (100, 67) });

    const auto snapshot = processor.getEnvelopeTelemetrySnapshot();
    const auto& voices = engineOf (host).voices;
    int active = 0;

    // Telemetry entry i describes voice slot i.
    for (size_t i = 0; i < voices.size(); ++i)
    {
        const auto& entry = snapshot.entries[i];
        EXPECT_EQ (entry.active, voices[i].active);
        if (! entry.active)
            continue;

        ++active;
        EXPECT_EQ (entry.note, voices[i].note);
        EXPECT_EQ (entry.held, voices[i].note == 64);
        EXPECT_EQ (entry.released, voices[i].note == 67);
        // The snapshot holds seconds as float, so the voice's double is cast before the exact
        // comparison.
        EXPECT_EQ (entry.secondsSinceNoteOn, (float) voices[i].secondsSinceNoteOn);
        EXPECT_GT (entry.ampEnvelope, 0.0f);
    }

    // Exactly the two played notes appear as active.
    EXPECT_EQ (active, 2);
}

// A reset leaves an idle voice's string lines alone because nothing else writes them: every
// voice that stops sounding, naturally or by a panic, is left with empty lines.
TEST_F (BlockDriverTest, EveryIdleVoiceHoldsEmptyStringLines)
{
    auto& host = makeHost();
    auto& processor = host.getQuorindProcessor();
    // True only if every inactive voice has both string lines entirely zero.
    const auto idleLinesAreEmpty = [&]
    {
        for (const auto& voice : engineOf (host).voices)
            if (! voice.active)
                for (const auto* line : { &voice.stringLineA, &voice.stringLineB })
                    if (! std::all_of (line->begin(), line->end(), [] (float s) { return s == 0.0f; }))
                        return false;
        return true;
    };

    renderBlock (host, { noteOnAt (0, 48), noteOnAt (0, 55), noteOnAt (0, 60) });
    renderSilence (host, 20);
    // Releases key 48 and starts key 64, so four voices have played.
    renderBlock (host, { noteOffAt (0, 48), noteOnAt (10, 64) });
    renderSilence (host, 400); // the released note dies away
    // Fewer than four active voices means the released voice has ended on its own.
    ASSERT_LT (activeVoices (host), 4);
    EXPECT_TRUE (idleLinesAreEmpty());

    // Applying preset 5 stops every voice through the hand-over; the lines must then be empty
    // after a panic too.
    processor.applyPresetData (processor.getFactoryPresets()[5]);
    renderBlock (host);
    ASSERT_EQ (activeVoices (host), 0);
    EXPECT_TRUE (idleLinesAreEmpty());
}
