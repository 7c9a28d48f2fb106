#include "engine/EngineTestSupport.h"
#include "engine/FilterSection.h"

// The whole voice path through the processor at every supported rate, with the filter
// pushed to its brightest: at 22.05 and 32 kHz the state-variable stages would otherwise be
// tuned past Nyquist, and one non-finite voice would silence them all.
class VoicePathTest : public EngineHostTest {};

TEST_F (VoicePathTest, StaysFiniteAtEverySupportedRateWithTheFilterWideOpen)
{
    const double rates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0 };

    for (const double rate : rates)
    {
        auto& host = makeHost (rate);
        for (const auto* id : { "tone", "air", "aether", "depth", "motion" })
            setParameter (host, id, 1.0f);
        setParameter (host, "warmth", 0.0f);
        setParameter (host, "cutoff", 20000.0f);
        setParameter (host, "resonance", 2.0f);
        setParameter (host, "filter1Mode", 1.0f);
        setParameter (host, "filter2Mode", 3.0f);
        setParameter (host, "filter3Mode", 0.0f);
        setParameter (host, "filterModel", 0.0f);
        setParameter (host, "filterEnvAmount", 1.0f);
        setParameter (host, "velocityToFilter", 1.0f);
        setParameter (host, "filterKeyTrack", 1.0f);

        renderBlock (host, { noteOnAt (0, 36, 127), noteOnAt (0, 60, 127), noteOnAt (0, 96, 127),
                             noteOnAt (0, 120, 127), noteOnAt (0, 127, 127) });

        const int blocks = (int) (1.5 * rate) / blockSize;
        float peak = 0.0f;
        float highestCutoff = 0.0f;
        for (int block = 0; block < blocks; ++block)
        {
            const auto buffer = renderBlock (host);
            ASSERT_TRUE (allFinite (buffer)) << rate << " Hz, block " << block;
            // The output stage zeroes a non-finite mix, so a broken voice shows as silence.
            ASSERT_GT (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0001f) << rate << " Hz, block " << block;
            peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));

            for (const auto& voice : engineOf (host).voices)
            {
                if (! voice.active)
                    continue;
                ASSERT_TRUE (std::isfinite (voice.dcBlockerOutput)) << rate << " Hz, note " << voice.note;
                highestCutoff = std::max (highestCutoff, voice.filter2.getCutoffFrequency());
            }
        }

        EXPECT_GT (peak, 0.001f) << rate;
        EXPECT_LT (peak, 4.0f) << rate;
        EXPECT_LE (highestCutoff, filterCutoffCeiling (rate)) << rate;
        EXPECT_GT (highestCutoff, 0.8f * filterCutoffCeiling (rate)) << rate << ": the test should reach the ceiling";
    }
}
