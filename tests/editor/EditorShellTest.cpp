/*
 * Checks the editor's main surface from outside: its size limits, where every control sits at
 * several window sizes, the order children are stacked in, what page selection and performance
 * mode do to controls, and that opening the editor or running its timer writes nothing back to the
 * host. The placement tests read one shared table: each row pairs an accessor, which reaches a
 * private member through EditorTestAccess, with a rectangle in the 1180 x 720 design space. Each
 * EditorTest gets a fresh processor and editor. Some tests call the timer callback directly, while
 * others wait on the real timer through runEditorTicks.
 */
#include "editor/EditorTestSupport.h"

#include <functional>
#include <thread>

namespace
{
using Editor = QuorindHalvoAudioProcessorEditor;
using Access = EditorTestAccess;
using Page = Editor::Page;

// One control of the main surface: how to reach it and its place in the design space.
struct PlacedControl
{
    const char* what;
    // Looks the control up on whichever editor is passed in, so one table serves the fresh editor
    // each test builds.
    std::function<juce::Component& (Editor&)> get;
    // Rectangle in the 1180 x 720 design space; the control's own bounds must equal it at every
    // window size, because only the transform moves it on screen.
    juce::Rectangle<int> design;
    // False only for the tabs and the pages, which the main surface keeps hidden.
    bool visible;
};

// Builds 53 rows: 8 tabs, 4 performance buttons, 4 effect switches, 13 knobs, 17 single controls
// and 7 pages.
std::vector<PlacedControl> mainSurfaceTable()
{
    std::vector<PlacedControl> rows;
    // Tab k starts at x = 41 + 138k, so tab 7 starts at 1007 and ends at 1139; each tab is 132
    // wide, leaving a 6-pixel gap before the next.
    for (int k = 0; k < 8; ++k)
        rows.push_back ({ "tab", [k] (Editor& e) -> juce::Component& { return Access::tabButton (e, k); }, { 41 + 138 * k, 15, 132, 30 }, false });

    // Each button starts 4 pixels after the previous one ends (742 + 54 = 796, then 800), and the
    // last ends at 980 + 92 = 1072.
    const int perfX[] = { 742, 800, 882, 980 }, perfW[] = { 54, 78, 94, 92 };
    for (int i = 0; i < 4; ++i)
        rows.push_back ({ "performance button", [i] (Editor& e) -> juce::Component& { return *Access::performanceButtons (e)[(size_t) i]; },
                          { perfX[i], 32, perfW[i], 27 }, true });
    // Stacked 33 pixels apart (568, 601, 634, 667), each 25 tall, so 8 pixels separate them.
    for (int i = 0; i < 4; ++i)
        rows.push_back ({ "effect switch", [i] (Editor& e) -> juce::Component& { return *Access::effectSwitches (e)[(size_t) i]; },
                          { 954, 568 + 33 * i, 184, 25 }, true });
    for (int i = 0; i < 13; ++i)
    {
        // Knob geometry and captions come from the same mainSurfaceKnobs table the editor lays out
        // from, so the test follows that table.
        const auto& spec = mainSurfaceKnobs[(size_t) i];
        rows.push_back ({ spec.caption, [i] (Editor& e) -> juce::Component& { return Access::smallKnob (e, i); },
                          { spec.x, spec.y, spec.width, spec.height }, true });
    }

    // Takes a plain function pointer, so only captureless lambdas fit; each one is wrapped into
    // the row's std::function and marked visible.
    auto add = [&rows] (const char* what, juce::Component& (*get) (Editor&), juce::Rectangle<int> r)
    {
        rows.push_back ({ what, get, r, true });
    };
    add ("about", [] (Editor& e) -> juce::Component& { return Access::aboutButton (e); }, { 1074, 9, 76, 25 });
    add ("performance label", [] (Editor& e) -> juce::Component& { return Access::performanceLabel (e); }, { 742, 8, 330, 22 });
    add ("selector", [] (Editor& e) -> juce::Component& { return Access::visionCore (e); }, { 450, 30, 280, 320 });
    add ("exciter orb", [] (Editor& e) -> juce::Component& { return Access::exciterOrb (e); }, { 18, 55, 450, 390 });
    add ("string orb", [] (Editor& e) -> juce::Component& { return Access::stringOrb (e); }, { 712, 55, 450, 390 });
    add ("inspire", [] (Editor& e) -> juce::Component& { return Access::inspireButton (e); }, { 42, 568, 184, 25 });
    add ("evolve", [] (Editor& e) -> juce::Component& { return Access::evolveButton (e); }, { 42, 601, 184, 25 });
    add ("title", [] (Editor& e) -> juce::Component& { return Access::titleLabel (e); }, { 244, 572, 692, 44 });
    add ("subtitle", [] (Editor& e) -> juce::Component& { return Access::subtitleLabel (e); }, { 244, 616, 692, 18 });
    add ("previous", [] (Editor& e) -> juce::Component& { return Access::previousButton (e); }, { 185, 653, 30, 30 });
    add ("next", [] (Editor& e) -> juce::Component& { return Access::nextButton (e); }, { 225, 653, 30, 30 });
    add ("category", [] (Editor& e) -> juce::Component& { return Access::categoryCombo (e); }, { 268, 663, 108, 20 });
    add ("preset", [] (Editor& e) -> juce::Component& { return Access::presetCombo (e); }, { 386, 663, 200, 20 });
    add ("favourite", [] (Editor& e) -> juce::Component& { return Access::favouriteButton (e); }, { 595, 653, 26, 30 });
    add ("save", [] (Editor& e) -> juce::Component& { return Access::saveButton (e); }, { 629, 653, 48, 30 });
    add ("load", [] (Editor& e) -> juce::Component& { return Access::loadButton (e); }, { 685, 653, 48, 30 });
    add ("output", [] (Editor& e) -> juce::Component& { return Access::outputSlider (e); }, { 784, 642, 52, 52 });
    // Every page spans the whole design area and is expected to stay hidden on the main surface.
    for (int i = 0; i < 7; ++i)
        rows.push_back ({ "page", [i] (Editor& e) -> juce::Component& { return *Access::pages (e)[(size_t) i]; }, { 0, 0, 1180, 720 }, false });
    return rows;
}

// Records every parameter write and gesture the host would see.
struct HostRecorder : juce::AudioProcessorListener
{
    // Appends the index on every write, so repeated writes to one parameter show up as repeated
    // entries.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
    // Other processor changes are not recorded.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.add (index); }

    juce::Array<int> changed, gestures;
};
} // namespace

// The minimum is 0.75 times the design size (885 x 540) and the maximum 2 times (2360 x 1440),
// with the design ratio of about 1.639 fixed.
TEST_F (EditorTest, OpensAtDesignSizeResizableWithinLimitsAtFixedRatio)
{
    EXPECT_EQ (editor->getWidth(), 1180);
    EXPECT_EQ (editor->getHeight(), 720);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_NE (editor->resizableCorner, nullptr);

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 885);
    EXPECT_EQ (constrainer->getMinimumHeight(), 540);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2360);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1440);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1180.0 / 720.0);

    // Asking for sizes beyond the limits or off the ratio lands on the limits and the ratio.
    for (auto [asked, expected] : { std::pair { juce::Rectangle<int> (0, 0, 400, 300), juce::Rectangle<int> (0, 0, 885, 540) },
                                    { juce::Rectangle<int> (0, 0, 5000, 3000), juce::Rectangle<int> (0, 0, 2360, 1440) } })
    {
        editor->setBoundsConstrained (asked);
        EXPECT_EQ (editor->getBounds(), expected);
    }
}

// The expected values show the transform scales by the smaller of width / 1180 and height / 720
// and centres the leftover space. At 1400 x 720 the scale is 1 and (1400 - 1180) / 2 = 110 goes to
// x; at 1180 x 900, (900 - 720) / 2 = 90 goes to y.
TEST_F (EditorTest, MainSurfaceTreeAtEveryWindowSize)
{
    struct WindowCase
    {
        int width, height;
        float scale, tx, ty;
    };
    const WindowCase windows[] = { { 1180, 720, 1.0f, 0.0f, 0.0f }, { 885, 540, 0.75f, 0.0f, 0.0f },
                                   { 1400, 720, 1.0f, 110.0f, 0.0f }, { 2360, 1440, 2.0f, 0.0f, 0.0f },
                                   { 1180, 900, 1.0f, 0.0f, 90.0f } };

    for (const auto& window : windows)
    {
        editor->setSize (window.width, window.height);
        const auto expectedTransform = juce::AffineTransform::scale (window.scale).translated (window.tx, window.ty);
        // The static function is checked on its own too, so a fault there is told apart from a
        // layout that failed to apply it.
        EXPECT_EQ (Editor::designTransformFor (window.width, window.height), expectedTransform) << window.width;

        for (const auto& row : mainSurfaceTable())
        {
            auto& control = row.get (*editor);
            SCOPED_TRACE (juce::String (row.what) + " at " + juce::String (window.width) + "x" + juce::String (window.height));
            EXPECT_EQ (control.getParentComponent(), editor.get());
            // Bounds stay in design units at every size; the transform alone moves and scales the
            // control on screen.
            EXPECT_EQ (control.getBounds(), row.design);
            EXPECT_EQ (control.getTransform(), expectedTransform);

            // For example, the about button at design x 1074 in a 1400-wide window should land at
            // 1074 + 110 = 1184 in the parent.
            const auto onScreen = row.design.toFloat().transformedBy (expectedTransform);
            // A one-pixel tolerance covers the rounding of the transformed bounds to whole pixels.
            EXPECT_NEAR (control.getBoundsInParent().getX(), onScreen.getX(), 1.0f);
            EXPECT_NEAR (control.getBoundsInParent().getBottom(), onScreen.getBottom(), 1.0f);
            EXPECT_EQ (control.isVisible(), row.visible);
            EXPECT_TRUE (control.isEnabled());
            // Unselected performance-mode buttons are dimmed; the default mode is OPTIMAL.
            const auto modeButtons = Access::performanceButtons (*editor);
            // Index 1 is the default mode, so only the other three mode buttons count as dimmed.
            const bool dimmed = std::find (modeButtons.begin(), modeButtons.end(), &control) != modeButtons.end() && &control != modeButtons[1];
            // Alpha is checked to within 1/255, one 8-bit step, so 0.72 matches the value read
            // back.
            EXPECT_NEAR (control.getAlpha(), dimmed ? 0.72f : 1.0f, 1.0f / 255.0f);
        }
    }
}

// Child order is drawing order, later children drawn over earlier ones: tabs, pages, orbs and
// selector, knobs, the bar controls, the mode buttons, the overlay, the effect switches, then the
// resizable corner.
TEST_F (EditorTest, ChildrenStackInDrawingOrderWithEffectSwitchesOnTop)
{
    std::vector<juce::Component*> expected;
    for (int k = 0; k < 8; ++k)
        expected.push_back (&Access::tabButton (*editor, k));
    for (auto* page : Access::pages (*editor))
        expected.push_back (page);
    expected.insert (expected.end(), { &Access::exciterOrb (*editor), &Access::stringOrb (*editor), &Access::visionCore (*editor) });
    for (int i = 0; i < 13; ++i)
        expected.push_back (&Access::smallKnob (*editor, i));
    expected.insert (expected.end(), { &Access::titleLabel (*editor), &Access::subtitleLabel (*editor), &Access::outputSlider (*editor),
                                       &Access::aboutButton (*editor), &Access::previousButton (*editor), &Access::nextButton (*editor),
                                       &Access::favouriteButton (*editor), &Access::saveButton (*editor), &Access::loadButton (*editor),
                                       &Access::categoryCombo (*editor), &Access::presetCombo (*editor), &Access::inspireButton (*editor),
                                       &Access::evolveButton (*editor), &Access::performanceLabel (*editor) });
    for (auto* button : Access::performanceButtons (*editor))
        expected.push_back (button);
    // The About overlay was added above these; every raise of the effect switches puts them over it.
    expected.push_back (Access::aboutOverlay (*editor));
    for (auto* effectSwitch : Access::effectSwitches (*editor))
        expected.push_back (effectSwitch);
    // The framework's resizable corner stays on top of everything.
    expected.push_back (editor->resizableCorner.get());

    const auto& children = editor->getChildren();
    // The size check is an assertion, so a length mismatch stops the test before the
    // element-by-element loop compares the lists.
    ASSERT_EQ ((size_t) children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (children[(int) i], expected[i]) << "child " << i;

    // The spare buttons exist as members but are never added to any parent.
    for (auto* spare : Access::spareButtons (*editor))
        EXPECT_EQ (spare->getParentComponent(), nullptr);
}

TEST_F (EditorTest, PageSelectionAlwaysStaysOnMainAndRaisesTheEffectSwitches)
{
    // An open overlay stays open, and still lies under the switches afterwards.
    Access::setAboutOverlay (*editor, std::make_unique<AboutOverlay> (*editor, Access::aboutButton (*editor)));
    auto* overlay = Access::aboutOverlay (*editor);
    overlay->setVisible (true);
    overlay->toFront (false);
    // Disabling and fading switch 2 before the loop shows that each page selection restores every
    // switch to enabled and fully opaque.
    Access::effectSwitches (*editor)[2]->setEnabled (false);
    Access::effectSwitches (*editor)[2]->setAlpha (0.3f);

    // All eight page values are requested, and every one lands on Main with only tab 0 toggled on.
    for (int page = 0; page < 8; ++page)
    {
        editor->setActivePage ((Page) page);
        EXPECT_EQ (Access::activePage (*editor), Page::Main);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (Access::tabButton (*editor, k).getToggleState(), k == 0);
        for (auto* p : Access::pages (*editor))
            EXPECT_FALSE (p->isVisible());
        EXPECT_TRUE (overlay->isVisible());

        const auto& children = editor->getChildren();
        // A higher index in the child list means drawn later, so each switch's index must exceed
        // the overlay's.
        const int overlayIndex = children.indexOf (overlay);
        for (auto* effectSwitch : Access::effectSwitches (*editor))
        {
            EXPECT_TRUE (effectSwitch->isVisible());
            EXPECT_TRUE (effectSwitch->isEnabled());
            EXPECT_EQ (effectSwitch->getAlpha(), 1.0f);
            EXPECT_GT (children.indexOf (effectSwitch), overlayIndex);
        }
        EXPECT_EQ (children.getLast(), editor->resizableCorner.get());
        // Only spares 1 and 2 are checked as hidden and disabled.
        for (auto* spare : { Access::spareButtons (*editor)[1], Access::spareButtons (*editor)[2] })
        {
            EXPECT_FALSE (spare->isVisible());
            EXPECT_FALSE (spare->isEnabled());
        }
    }

    // A resize stretches an existing overlay over the whole window, outside the design transform.
    editor->setSize (1400, 720);
    // Unlike the controls, the overlay takes the window's own size with an identity transform
    // rather than design bounds under the scale.
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 1400, 720));
    EXPECT_TRUE (overlay->getTransform().isIdentity());
}

TEST_F (EditorTest, PerformanceModeDrivesSegmentButtonsAndRestrictedKnobsOnEveryTick)
{
    struct ModeCase
    {
        int mode;
        bool envelopeKnobsEnabled;
        float envelopeAlpha, releaseAlpha;
    };
    // Modes 2 and 3 disable the saverModes knobs and draw them at 0.3. Only mode 3 also fades the
    // dimmedInUltra knobs, to 0.68, while keeping them enabled.
    const ModeCase cases[] = { { 0, true, 1.0f, 1.0f }, { 1, true, 1.0f, 1.0f }, { 2, false, 0.3f, 1.0f }, { 3, false, 0.3f, 0.68f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // The plain mode number is converted to the normalised value before writing; the direct
        // tick then applies it without waiting for the timer.
        setPlainValue ("performanceMode", (float) c.mode);
        Access::tick (*editor);

        auto buttons = Access::performanceButtons (*editor);
        for (int i = 0; i < 4; ++i)
        {
            // Exactly one button, the one at the mode's index, is toggled on and opaque; the rest
            // sit at 0.72.
            EXPECT_EQ (buttons[(size_t) i]->getToggleState(), i == c.mode);
            EXPECT_NEAR (buttons[(size_t) i]->getAlpha(), i == c.mode ? 1.0f : 0.72f, 1.0f / 255.0f);
        }

        for (int i = 0; i < 13; ++i)
        {
            auto& knob = Access::smallKnob (*editor, i);
            // Each knob's expected state follows the restriction category its table row gives it.
            switch (mainSurfaceKnobs[(size_t) i].restriction)
            {
                case KnobRestriction::none:
                    EXPECT_TRUE (knob.isEnabled());
                    EXPECT_EQ (knob.getAlpha(), 1.0f);
                    break;
                case KnobRestriction::saverModes:
                    EXPECT_EQ (knob.isEnabled(), c.envelopeKnobsEnabled) << mainSurfaceKnobs[(size_t) i].caption;
                    EXPECT_NEAR (knob.getAlpha(), c.envelopeAlpha, 1.0f / 255.0f);
                    break;
                case KnobRestriction::dimmedInUltra:
                    EXPECT_TRUE (knob.isEnabled());
                    EXPECT_NEAR (knob.getAlpha(), c.releaseAlpha, 1.0f / 255.0f);
                    break;
            }
        }

        // The main surface's effect switches are never restricted.
        for (auto* effectSwitch : Access::effectSwitches (*editor))
        {
            EXPECT_TRUE (effectSwitch->isEnabled());
            EXPECT_EQ (effectSwitch->getAlpha(), 1.0f);
        }
    }
    // Calling the callback by hand leaves the editor's own timer running.
    EXPECT_TRUE (Access::timerRunning (*editor));
}

TEST_F (EditorTest, TheTimerRefreshesTheModeWithoutWritingItBack)
{
    HostRecorder recorder;
    processor->addListener (&recorder);
    // Setting the mode writes through the listener too, so the list is cleared afterwards to count
    // only what the editor does.
    setPlainValue ("performanceMode", 3.0f);
    recorder.changed.clear();

    // Two ticks: the first finds the new mode, the second finds it unchanged.
    EXPECT_TRUE (runEditorTicks (*editor, 2));
    EXPECT_TRUE (Access::performanceButtons (*editor)[3]->getToggleState());
    // Reading the mode on a tick must not echo it back as a parameter write or a gesture.
    EXPECT_TRUE (recorder.changed.isEmpty());
    EXPECT_TRUE (recorder.gestures.isEmpty());
    // Detached before the recorder goes out of scope at the end of the test.
    processor->removeListener (&recorder);
}

// Builds its own editor through createEditor, so this is the path a host takes.
TEST_F (ProcessorTest, OpeningTheEditorWritesNoParameterAndStartsNoGesture)
{
    // Values away from every widget's construction value, so each binding moves its control.
    for (auto [id, normalised] : { std::pair { "tone", 0.5004f }, { "output", 0.7184f }, { "aether", 0.3337f }, { "attack", 0.00321f } })
        processor->parameterState.getParameter (id)->setValueNotifyingHost (normalised);

    juce::MemoryBlock before;
    // The serialised state before the editor opens; it must match byte for byte afterwards.
    processor->getStateInformation (before);

    HostRecorder recorder;
    processor->addListener (&recorder);
    {
        // The inner scope destroys the editor before the listener is detached, so anything the
        // editor writes while closing is recorded too.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        auto* ours = dynamic_cast<QuorindHalvoAudioProcessorEditor*> (editor.get());
        // What the opening posted, then two of its timer's ticks, each reading every value.
        EXPECT_TRUE (runPostedMessages());
        // The && skips the ticks when the cast fails, and the expectation then fails.
        EXPECT_TRUE (ours != nullptr && runEditorTicks (*ours, 2));
    }
    processor->removeListener (&recorder);

    juce::MemoryBlock after;
    processor->getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_TRUE (recorder.changed.isEmpty()) << recorder.changed.size() << " writes";
    EXPECT_TRUE (recorder.gestures.isEmpty());
}

TEST_F (ProcessorTest, EditorsBuiltAndDestroyedRepeatedlyLeaveNothingListening)
{
    // Editors 0, 25, 50 and 75 live through their posted messages and one timer tick; the other 96
    // are destroyed at once.
    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        if (i % 25 == 0)
        {
            // Now and then an editor lives through what it posted and a tick of its timer.
            ASSERT_TRUE (runPostedMessages());
            ASSERT_TRUE (runEditorTicks (dynamic_cast<QuorindHalvoAudioProcessorEditor&> (*editor), 1));
        }
    }

    // A parameter change after the last editor is gone reaches no destroyed widget.
    processor->parameterState.getParameter ("aether")->setValueNotifyingHost (0.9f);
    // The write from another thread is joined, then posted messages are run, so any update it
    // queued is handled while no editor exists.
    std::thread ([this] { processor->parameterState.getParameter ("drift")->setValueNotifyingHost (0.1f); }).join();
    ASSERT_TRUE (runPostedMessages());
    // The value written from the other thread is still stored once the editors are gone.
    EXPECT_FLOAT_EQ (processor->parameterState.getParameter ("drift")->getValue(), 0.1f);
}

TEST_F (EditorTest, TicksReorderNothingWhileTheEffectSwitchesAreAlreadyOnTop)
{
    struct ReorderCounter : juce::ComponentListener
    {
        // Counts each time the editor's list of children changes, which includes a reorder.
        void componentChildrenChanged (juce::Component&) override { ++changes; }
        int changes = 0;
    } counter;
    editor->addComponentListener (&counter);

    // A reorder repaints the moved child; an idle editor must not do that 20 times a second.
    for (int tick = 0; tick < 3; ++tick)
        Access::tick (*editor);
    // Three ticks with the switches already on top must leave the child list untouched.
    EXPECT_EQ (counter.changes, 0);

    // Once something else comes to the front, the next tick raises the switches again.
    Access::inspireButton (*editor).toFront (false);
    // Reset so only the following tick's reorders are counted.
    counter.changes = 0;
    Access::tick (*editor);
    EXPECT_GT (counter.changes, 0);
    const auto& children = editor->getChildren();
    // The last switch is second from the end, just under the resizable corner.
    EXPECT_EQ (children[children.size() - 2], Access::effectSwitches (*editor)[3]);

    editor->removeComponentListener (&counter);
}
