#include "engine/EngineTestSupport.h"
#include "sound/SoundFieldTable.h"

#include <gtest/gtest.h>

#include <limits>

// The engine's own guard behind the bridge: a sound that never passed it (every float field
// the same stray value, every whole number outside its items, every switch on) still reads
// each table inside it, in every mode, at preparation, note starts and rendering. The output
// need not be finite here; under the sanitizers a read outside a table fails.
namespace
{
class StraySoundTest : public EngineHostTest
{
};

struct StrayCase
{
    const char* name;
    float value;
    int whole;
};

constexpr float inf = std::numeric_limits<float>::infinity();

constexpr StrayCase strayCases[] {
    { "NaN", std::numeric_limits<float>::quiet_NaN(), -1 },
    { "+inf", inf, 1000 },
    { "-inf", -inf, -1000 },
    { "1e30", 1e30f, 50000 },
    { "-1e30", -1e30f, 7 },
};

PresetData straySound (const StrayCase& stray)
{
    PresetData sound;
    for (const auto& field : getSoundFieldTable())
    {
        switch (field.kind)
        {
            case SoundFieldKind::Float:  field.floatIn (sound) = stray.value; break;
            case SoundFieldKind::Int:    field.intIn (sound) = stray.whole; break;
            case SoundFieldKind::Switch: field.switchIn (sound) = true; break;
        }
    }
    return sound;
}
} // namespace

TEST_F (StraySoundTest, TablesAreReadInsideThemWhateverTheSoundHolds)
{
    auto& host = makeHost();
    host.prepare();
    auto& engine = engineOf (host);

    for (const auto& stray : strayCases)
    {
        const auto sound = straySound (stray);
        for (int mode = 0; mode < 4; ++mode)
        {
            for (int bypass : { 1, 0 })
            {
                SCOPED_TRACE (juce::String (stray.name) + ", mode " + juce::String (mode) + ", bypass "
                              + juce::String (bypass));
                const EngineContext context { sound, 48000.0, mode, bypass };
                engine.prepare (context, 1, blockSize);
                engine.syncLegacyEngineFromSound (context);

                for (int block = 0; block < 2; ++block)
                {
                    juce::AudioBuffer<float> buffer (2, 64);
                    juce::MidiBuffer midi;
                    for (int key : { 21, 60, 108 })
                        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
                    const juce::ScopedNoDenormals noDenormals;
                    engine.processBlock (buffer, midi, context, 1.0f);
                }
            }
        }
    }
    SUCCEED();
}
