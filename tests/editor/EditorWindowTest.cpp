#include "editor/EditorTestSupport.h"

#include "editor/LenientXErrors.h"

TEST_F (EditorTest, RunsInARealWindowAnimatesItsSelectorAndDrawsTheSurface)
{
    ignoreXErrors();
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    ignoreXErrors(); // the framework installs its own while it opens the display
    ASSERT_NE (editor->getPeer(), nullptr);

    // On screen, the selector's timer moves its animation on.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return Access::visionCore (*editor).animationPhase > 0.0f; }));
    EXPECT_TRUE (editor->isShowing());

    const auto grab = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (grab.getWidth(), 1180);
    // The selector's core glows amber in the middle of the window; the corner stays dark.
    const auto core = grab.getPixelAt (590, 190);
    EXPECT_GT (core.getRed(), 60);
    EXPECT_GT (core.getRed(), core.getBlue());
    EXPECT_LT (grab.getPixelAt (3, 700).getRed(), 40);

    editor->removeFromDesktop();
}
