#include "editor/EditorTestSupport.h"
#include "processor/ParameterLayout.h"
#include "support/HangGuard.h"
#include "support/HostValueExtremes.h"

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

// Whatever value a host passes to a parameter while the editor is open, or before it opens,
// every parameter reads a value inside 0..1 and the message thread comes back: a control
// attached to a parameter that holds a NaN finds it changed on every message and sets it
// again, so the message queue never empties.
namespace
{
constexpr int blockSize = 32;

juce::Slider* findNonFiniteSlider (juce::Component& root)
{
    return findChild<juce::Slider> (root, [] (juce::Slider& slider) { return ! std::isfinite (slider.getValue()); });
}

// Dispatches messages until the queue is empty; false when it did not empty within the
// given number of dispatches. A dispatch that never returns ends the test process.
bool runMessageLoopUntilIdle (const std::string& what, int maximumDispatches)
{
    const ScopedHangGuard guard (what, hangGuardSeconds);
    for (int i = 0; i < maximumDispatches; ++i)
        if (! dispatchNextSystemMessage (true))
            return true;
    return false;
}

class EditorHostValuesTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        for (auto* p : processor->getParameters())
            parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (p));
        ASSERT_EQ ((int) parameters.size(), numQuorindParameters);
        processor->prepareToPlay (48000.0, blockSize);

        // What each parameter reads after a host's 0 and 1: a value past an end reads the same.
        for (auto* p : parameters)
        {
            p->setValueNotifyingHost (0.0f);
            lowReads.push_back (p->getValue());
            p->setValueNotifyingHost (1.0f);
            highReads.push_back (p->getValue());
            p->setValueNotifyingHost (p->getDefaultValue());
        }
        runMessageLoopUntilIdle ("settling the editor", 1000);
    }

    std::vector<float> currentReads() const
    {
        std::vector<float> reads;
        for (auto* p : parameters)
            reads.push_back (p->getValue());
        return reads;
    }

    // The parameters whose reading is wrong, the first few of them by name.
    juce::String parametersReadingWrong (const std::function<bool (size_t index, float read)>& isWrong) const
    {
        juce::StringArray wrong;
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const float read = parameters[i]->getValue();
            if (! (read >= 0.0f && read <= 1.0f) || isWrong (i, read))
                wrong.add (parameters[i]->getParameterID() + "=" + juce::String (read));
        }
        constexpr int shown = 6;
        if (const int more = wrong.size() - shown; more > 0)
        {
            wrong.removeRange (shown, more);
            wrong.add ("and " + juce::String (more) + " more");
        }
        return wrong.joinIntoString (", ");
    }

    juce::String parametersReadingOutsideZeroToOne() const
    {
        return parametersReadingWrong ([] (size_t, float) { return false; });
    }

    // After a host sent the value to every parameter: each reads as before for a NaN, and
    // as at the nearer end for a value past either end.
    juce::String parametersNotHolding (float sent, const std::vector<float>& before) const
    {
        return parametersReadingWrong ([&] (size_t i, float read)
        {
            if (std::isnan (sent))
                return read != before[i];
            if (sent > 1.0f)
                return read != highReads[i];
            if (sent < 0.0f)
                return read != lowReads[i];
            return false;
        });
    }

    // The message loop run with the editor open: it must come back, and leave every control
    // and parameter finite. A control holding a NaN would keep it from coming back, so that
    // is checked, and the test stopped, before the loop runs.
    void expectTheMessageLoopComesBack (const std::string& what)
    {
        ASSERT_EQ (findNonFiniteSlider (*editor), nullptr) << "the message loop would not come back";
        EXPECT_TRUE (runMessageLoopUntilIdle (what, 1000)) << "the message queue does not empty";
        EXPECT_EQ (findNonFiniteSlider (*editor), nullptr);
        EXPECT_EQ (parametersReadingOutsideZeroToOne(), "");
        EXPECT_TRUE (renderedBlockWithKeysIsFinite (*processor, blockSize));
    }

    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<float> lowReads, highReads;
};
} // namespace

TEST_F (EditorHostValuesTest, EveryParameterReadsInsideItsRangeWhateverTheHostSends)
{
    for (const auto& extreme : hostValueExtremes)
    {
        SCOPED_TRACE (extreme.name);
        const auto before = currentReads();
        // From the host's own thread, as automation arrives: the controls follow on the
        // message thread.
        std::thread host ([&]
        {
            for (auto* p : parameters)
                p->setValueNotifyingHost (extreme.value);
        });
        host.join();

        ASSERT_EQ (parametersNotHolding (extreme.value, before), "");
        expectTheMessageLoopComesBack (extreme.name);
        if (HasFatalFailure())
            return;
    }
}

TEST_F (EditorHostValuesTest, AnEditorOpenedAfterTheHostsValuesComesBack)
{
    for (const auto& extreme : hostValueExtremes)
    {
        SCOPED_TRACE (extreme.name);
        editor.reset();
        const auto before = currentReads();
        // On the message thread, as a host's own controls set them.
        for (auto* p : parameters)
            p->setValueNotifyingHost (extreme.value);
        ASSERT_EQ (parametersNotHolding (extreme.value, before), "");

        editor = std::make_unique<Editor> (*processor);
        expectTheMessageLoopComesBack (extreme.name);
        if (HasFatalFailure())
            return;
    }
}
