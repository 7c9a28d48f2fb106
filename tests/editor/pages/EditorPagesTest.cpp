#include "editor/EditorTestSupport.h"
#include "editor/PerformanceModeControl.h"

// The editor builds the detail pages hidden at the design size and applies the effect page's
// restrictions for the mode the parameters hold when it opens.
TEST_F (ProcessorTest, EditorBuildsThePagesHiddenWithTheEffectRestrictionsApplied)
{
    setPerformanceMode (processor->parameterState, 2);
    auto editor = std::make_unique<QuorindHalvoAudioProcessorEditor> (*processor);
    const auto pages = EditorTestAccess::pages (*editor);

    auto* lfoPage = dynamic_cast<LfoPage*> (pages[3]);
    auto* fxPage = dynamic_cast<FxPage*> (pages[4]);
    auto* matrixPage = dynamic_cast<MatrixPage*> (pages[5]);
    ASSERT_NE (lfoPage, nullptr);
    ASSERT_NE (fxPage, nullptr);
    ASSERT_NE (matrixPage, nullptr);

    for (auto* page : { (juce::Component*) lfoPage, (juce::Component*) fxPage, (juce::Component*) matrixPage })
    {
        EXPECT_FALSE (page->isVisible());
        EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 1180, 720));
    }

    EXPECT_FALSE (fxPage->getToggle (FxPage::chorus).isEnabled());
    EXPECT_TRUE (fxPage->getToggle (FxPage::reverb).isEnabled());
    EXPECT_EQ (matrixPage->getRouteRow (0).bounds, juce::Rectangle<int> (32, 82, 539, 96));

    editor.reset();
}
