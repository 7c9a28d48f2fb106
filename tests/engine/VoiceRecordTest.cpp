/*
 * Tests the voice record's reset, its telemetry snapshot and the telemetry exchange between
 * threads. makeUsedVoice builds a heap voice whose envelope, filter and plain fields are pushed
 * away from idle. The reset test checks that runtime fields return to fixed idle values while the
 * envelope parameters and filter settings survive. The telemetry test checks that levels are
 * clamped and that an inactive voice yields a record byte-identical to a default VoiceTelemetry.
 * The exchange test runs a writer thread publishing uniform blocks while the reader checks that no
 * read mixes two blocks.
 */
#include "engine/QuorindVoice.h"
#include "engine/TelemetryExchange.h"
#include "support/TestTimeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
// A voice with every field away from its idle value, as a played note leaves it.
std::unique_ptr<QuorindVoice> makeUsedVoice()
{
    // Allocated on the heap; stringLineB alone has at least 4096 entries.
    auto voice = std::make_unique<QuorindVoice>();
    // The envelope is set up, started and stepped once, so it is active with a 0.5 s attack that
    // the reset must keep.
    voice->ampEnvelope.setSampleRate (48000.0);
    voice->ampEnvelope.setParameters ({ 0.5f, 0.2f, 0.3f, 0.7f });
    voice->ampEnvelope.noteOn();
    voice->ampEnvelope.getNextSample();
    // The filter gets a highpass type and a 321 Hz cutoff, is prepared, and is fed one sample so
    // its internal state is non-zero.
    voice->filter1.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    voice->filter1.setCutoffFrequency (321.0f);
    voice->filter1.prepare ({ 48000.0, 64, 1 });
    voice->filter1.processSample (1.0f);

    voice->note = 64;
    voice->active = true;
    voice->gate = true;
    // Levels are set outside 0..1 (1.7, -0.3 and 2.0) so the telemetry test can see the clamping.
    voice->ampEnvelopeValue = 1.7f;
    voice->env2Value = -0.3f;
    voice->env3Value = 0.25f;
    voice->brightnessFollower = 0.5f;
    voice->filterFollower = 2.0f;
    voice->secondsSinceNoteOn = 1.25;
    voice->voiceNoiseState = 12345u;
    voice->stringLineA.fill (0.5f);
    // The last index of line B is written, to show that the reset clears the whole line and not
    // just a prefix.
    voice->stringLineB[4095] = -0.25f;
    voice->stringWriteIndices = { 17, 4095 };
    voice->ladderCachedCutoff = { 440.0f, 880.0f };
    voice->internalPhases[VoicePhase::sineSource] = 3.0;
    voice->resonanceRandomB = 0.9f;
    return voice;
}
} // namespace

TEST (VoiceRecordTest, AResetReturnsTheVoiceToIdleAndKeepsItsSettings)
{
    auto voice = makeUsedVoice();
    voice->reset();

    EXPECT_EQ (voice->note, -1);
    EXPECT_FALSE (voice->active || voice->gate || voice->released);
    EXPECT_TRUE (std::all_of (voice->stringLineA.begin(), voice->stringLineA.end(), [] (float s) { return s == 0.0f; }));
    EXPECT_EQ (voice->stringLineB[4095], 0.0f);
    EXPECT_EQ (voice->stringWriteIndices[0], 0);
    EXPECT_EQ (voice->stringWriteIndices[1], 0);
    // The noise state returns to 1, not to 0 and not to its old value.
    EXPECT_EQ (voice->voiceNoiseState, 1u);
    EXPECT_EQ (voice->ladderCachedCutoff[0], -1.0f);
    EXPECT_EQ (voice->ladderCachedCutoff[1], -1.0f);
    EXPECT_EQ (voice->internalPhases[VoicePhase::sineSource], 0.0);
    EXPECT_EQ (voice->resonanceRandomB, 0.2f);
    // Neither currentFrequency nor smoothedCutoff was set by makeUsedVoice; they must read 440 and
    // 2000 after the reset.
    EXPECT_EQ (voice->currentFrequency, 440.0);
    EXPECT_EQ (voice->smoothedCutoff, 2000.0f);

    // The envelope goes idle and outputs 0 yet keeps its parameters; the filter likewise keeps its
    // type and cutoff.
    EXPECT_FALSE (voice->ampEnvelope.isActive());
    EXPECT_EQ (voice->ampEnvelope.getNextSample(), 0.0f);
    EXPECT_EQ (voice->ampEnvelope.getParameters().attack, 0.5f);
    EXPECT_EQ (voice->filter1.getType(), juce::dsp::StateVariableTPTFilterType::highpass);
    EXPECT_EQ (voice->filter1.getCutoffFrequency(), 321.0f);

    // The filter's memory is gone: a fresh filter with the same settings answers alike.
    juce::dsp::StateVariableTPTFilter<float> fresh;
    fresh.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    fresh.setCutoffFrequency (321.0f);
    fresh.prepare ({ 48000.0, 64, 1 });
    // The fresh filter takes channel 0 explicitly, as JUCE's filter does. Equal outputs for the
    // same input show that the sample fed in makeUsedVoice left no trace.
    EXPECT_EQ (voice->filter1.processSample (0.5f), fresh.processSample (0, 0.5f));
}

TEST (VoiceRecordTest, TelemetryClampsTheLevelsAndShowsIdleVoicesAsIdle)
{
    auto voice = makeUsedVoice();
    const auto active = makeVoiceTelemetry (*voice);

    // Flags come out as 1u or 0u. released was never set, so it stays 0.
    EXPECT_EQ (active.active, 1u);
    EXPECT_EQ (active.held, 1u);
    EXPECT_EQ (active.released, 0u);
    EXPECT_EQ (active.note, 64);
    // The double 1.25 is exact in float, so exact equality holds.
    EXPECT_EQ (active.secondsSinceNoteOn, 1.25f);
    // Levels are held to 0..1: 1.7 clamps to 1.0, -0.3 to 0.0 and 2.0 to 1.0, while 0.25 passes
    // through unchanged.
    EXPECT_EQ (active.ampEnvelope, 1.0f);
    EXPECT_EQ (active.env2, 0.0f);
    EXPECT_EQ (active.env3, 0.25f);
    EXPECT_EQ (active.filterFollower, 1.0f);

    voice->active = false; // idle, whatever else the record holds
    const auto idle = makeVoiceTelemetry (*voice);
    const VoiceTelemetry expected;
    // The comparison is byte for byte against a default record, so every field of an idle voice's
    // telemetry must equal its default, not just note, whose default is -1.
    EXPECT_EQ (std::memcmp (&idle, &expected, sizeof (VoiceTelemetry)), 0);
    EXPECT_EQ (idle.note, -1);
}

TEST (TelemetryExchangeTest, AReaderNeverSeesTwoBlocksMixed)
{
    TelemetryExchange exchange;
    std::atomic<bool> stop { false };

    // The writer stamps the block number into every voice record and every LFO phase, then
    // publishes the whole Contents. The short sleep spaces out publishes so the reader can observe
    // many distinct blocks.
    std::thread writer ([&]
    {
        TelemetryExchange::Contents contents;
        for (int block = 1; ! stop.load(); ++block)
        {
            for (auto& record : contents.voices)
            {
                record.note = block;
                record.secondsSinceNoteOn = (float) block;
                record.filterFollower = (float) block;
            }
            contents.lfoDisplayPhases = { (float) block, (float) block, (float) block };
            exchange.publish (contents);
            std::this_thread::sleep_for (std::chrono::microseconds (20));
        }
    });

    // Reads until the writer has moved on a few hundred times (or the hang guard is up).
    int distinctBlocks = 0, lastBlock = -1, mixedReads = 0;
    // hangGuardSeconds bounds the read loop, so a stalled writer shows up as a short count rather
    // than a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (hangGuardSeconds);

    while (distinctBlocks < 300 && std::chrono::steady_clock::now() < deadline)
    {
        const auto contents = exchange.read();
        const int block = contents.voices[0].note;
        // Before the first publish the note reads negative, and the other stamped fields are then
        // expected to be 0.
        const float value = block < 0 ? 0.0f : (float) block;

        // The last LFO phase and every voice's note and follower are checked against the first
        // voice's block; any disagreement means one read held parts of two publishes.
        bool consistent = contents.lfoDisplayPhases[2] == value;
        for (const auto& record : contents.voices)
            consistent = consistent && record.note == block && record.filterFollower == value;
        mixedReads += consistent ? 0 : 1;

        // Only changes of block are counted, so repeated reads of the same block count once.
        if (block != lastBlock)
            ++distinctBlocks;
        lastBlock = block;
    }

    // The thread is stopped and joined before leaving scope, because destroying a joinable
    // std::thread terminates the program.
    stop.store (true);
    writer.join();
    EXPECT_EQ (mixedReads, 0);
    // The count falls short of 300 only if the deadline ended the loop first.
    EXPECT_EQ (distinctBlocks, 300);
}
