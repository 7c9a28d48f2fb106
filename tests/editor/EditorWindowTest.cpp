#include "editor/EditorTestSupport.h"

#include <dlfcn.h>

namespace
{
// The display may refuse a request the framework makes of it; that must not end the test run.
void useLenientXErrorHandler()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
} // namespace

TEST_F (EditorTest, RunsInARealWindowAnimatesItsSelectorAndDrawsTheSurface)
{
    useLenientXErrorHandler();
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    useLenientXErrorHandler(); // the framework installs its own while it opens the display
    ASSERT_NE (editor->getPeer(), nullptr);

    runMessageLoop (400);
    EXPECT_TRUE (editor->isShowing());
    EXPECT_GT (Access::visionCore (*editor).animationPhase, 0.0f);

    const auto grab = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (grab.getWidth(), 1180);
    // The selector's core glows amber in the middle of the window; the corner stays dark.
    const auto core = grab.getPixelAt (590, 190);
    EXPECT_GT (core.getRed(), 60);
    EXPECT_GT (core.getRed(), core.getBlue());
    EXPECT_LT (grab.getPixelAt (3, 700).getRed(), 40);

    editor->removeFromDesktop();
}
