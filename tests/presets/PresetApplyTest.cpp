/*
 * Checks applyPresetData, which moves a preset record onto the processor's parameters. It verifies
 * that out-of-range or off-step values are snapped to what each parameter can hold, and that each
 * sound parameter reaches the host as one begin, value, end gesture. It also checks that the four
 * global parameters, the preset identity and the pending seed hand-over follow their rules.
 * HostEventRecorder listens to every parameter for its whole life and keeps a string of event
 * letters per parameter ID.
 */
#include "support/ProcessorTest.h"

#include <map>
#include <vector>

namespace
{
// Records what the host hears from each parameter: 'b' begin, 'v' value, 'e' end.
class HostEventRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    // Keeps the parameters in getParameters order, so the index each callback passes picks the
    // parameter back out of this vector.
    explicit HostEventRecorder (juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            parameters.push_back (parameter);
            parameter->addListener (this);
        }
    }

    // Unregisters from each parameter, so the processor must outlive the recorder; in the test the
    // recorder is declared after the processor and is destroyed first.
    ~HostEventRecorder() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    // Events are appended per ID in arrival order, e.g. bve for a gesture that sent one value;
    // parameters that heard nothing have no entry.
    std::map<juce::String, juce::String> eventsById;

private:
    void parameterValueChanged (int index, float) override          { record (index, 'v'); }
    void parameterGestureChanged (int index, bool starting) override { record (index, starting ? 'b' : 'e'); }

    void record (int index, char event)
    {
        // Parameters that are not ranged have no ID here and are not recorded.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[(size_t) index]))
            eventsById[ranged->getParameterID()] += event;
    }

    std::vector<juce::AudioProcessorParameter*> parameters;
};

// Reads the parameter's plain value in its own units; the id must name an existing parameter,
// since getRawParameterValue returns null otherwise.
float plainValue (QuorindHalvoAudioProcessor& processor, const char* id)
{
    return processor.parameterState.getRawParameterValue (id)->load();
}

using PresetApplyTest = TempHomeTest;
} // namespace

TEST_F (PresetApplyTest, ValuesAreSnappedToTheirParameters)
{
    QuorindHalvoAudioProcessor processor;

    // One field is changed per case; a captureless lambda converts to the set function pointer.
    struct Case
    {
        const char* id;
        void (*set) (PresetData&);
        float expected;
    };

    // The expected values show the rules. Out-of-range values clamp to the ends (morphMode 9 gives
    // 6, cutoff 5 gives 20), and cutoff rounds to whole hertz (440.4 gives 440, 440.6 gives 441).
    // matrixTarget[11] feeds matrix12Target, and infinite and breathe land at 0 even when set.
    const Case cases[] {
        { "morphMode",     [] (PresetData& p) { p.morphMode = 9; },            6.0f },
        { "morphMode",     [] (PresetData& p) { p.morphMode = -2; },           0.0f },
        { "unisonVoices",  [] (PresetData& p) { p.unisonVoices = 0; },         1.0f },
        { "cutoff",        [] (PresetData& p) { p.cutoff = 5.0f; },            20.0f },
        { "cutoff",        [] (PresetData& p) { p.cutoff = 440.4f; },          440.0f },
        { "cutoff",        [] (PresetData& p) { p.cutoff = 440.6f; },          441.0f },
        { "matrix1Source", [] (PresetData& p) { p.matrixSource[0] = 40; },     27.0f },
        { "matrix12Target",[] (PresetData& p) { p.matrixTarget[11] = -5; },    0.0f },
        { "osc1Coarse",    [] (PresetData& p) { p.osc1Coarse = 30; },          24.0f },
        { "lfo1Rate",      [] (PresetData& p) { p.lfo1Rate = 25.0f; },         20.0f },
        { "infinite",      [] (PresetData& p) { p.infinite = true; },          0.0f },
        { "breathe",       [] (PresetData& p) { p.breathe = true; },           0.0f },
        { "pwmEnabled",    [] (PresetData& p) { p.pwmEnabled = true; },        1.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh default record per case, so only the one field differs from the defaults.
        PresetData record;
        c.set (record);
        processor.applyPresetData (record);
        EXPECT_FLOAT_EQ (plainValue (processor, c.id), c.expected) << c.id;
    }
}

TEST_F (PresetApplyTest, EverySoundParameterIsOneGestureEvenWhenUnchanged)
{
    QuorindHalvoAudioProcessor processor;
    const auto record = processor.getFactoryPresets().front(); // already applied at construction

    // Attached after construction has already applied this preset once, so only the repeated apply
    // is recorded.
    HostEventRecorder recorder (processor);
    // Cleared so that the final check shows this apply set the flag.
    processor.presetApplyPending = false;
    processor.applyPresetData (record);

    int gestures = 0;
    for (const auto& [id, events] : recorder.eventsById)
    {
        // Each parameter gets begin, one value and end, even though its value does not change.
        EXPECT_EQ (events, "bve") << id;
        ++gestures;
    }

    // The four global parameters must not appear in the recording at all.
    EXPECT_EQ (gestures, 239);
    for (const char* untouched : { "output", "performanceMode", "cpuSaver", "modulationBypass" })
        EXPECT_EQ (recorder.eventsById.count (untouched), 0u) << untouched;

    EXPECT_TRUE (processor.presetApplyPending.load());
}

TEST_F (PresetApplyTest, IdentityAndHandOver)
{
    QuorindHalvoAudioProcessor processor;

    // The global parameters are moved away from their defaults first, so that keeping them
    // unchanged is visible.
    setPlainValue (processor, "output", 0.3f);
    setPlainValue (processor, "performanceMode", 3.0f);
    setPlainValue (processor, "cpuSaver", 1.0f);
    setPlainValue (processor, "modulationBypass", 1.0f);
    const float before[] { plainValue (processor, "output"), plainValue (processor, "performanceMode"),
                           plainValue (processor, "cpuSaver"), plainValue (processor, "modulationBypass") };

    PresetData first;
    first.name = "";
    first.category = "";
    first.seed = -77;
    PresetData second;
    second.name = "Second";
    second.category = "Mine";
    // The minimum 64-bit value, written as a sum because 9223372036854775808 does not fit in a
    // long long literal.
    second.seed = -9223372036854775807LL - 1;

    processor.applyPresetData (first);
    // A record with an empty name and category is applied as a non-factory preset with index -1,
    // and keeps the empty strings.
    EXPECT_EQ (processor.currentPresetIdentity().index, -1);
    EXPECT_FALSE (processor.currentPresetIdentity().isFactory);
    EXPECT_EQ (processor.currentPresetIdentity().name, "");
    EXPECT_EQ (processor.currentPresetIdentity().category, "");
    EXPECT_EQ (processor.pendingPresetSeed.load(), -77);

    // Two applies before a block leave one pending hand-over with the second seed.
    processor.applyPresetData (second);
    EXPECT_EQ (processor.currentPresetIdentity().name, "Second");
    EXPECT_EQ (processor.currentPresetIdentity().category, "Mine");
    EXPECT_EQ (processor.pendingPresetSeed.load(), second.seed);
    EXPECT_TRUE (processor.presetApplyPending.load());

    const float after[] { plainValue (processor, "output"), plainValue (processor, "performanceMode"),
                          plainValue (processor, "cpuSaver"), plainValue (processor, "modulationBypass") };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (before[i], after[i]) << i;
}
