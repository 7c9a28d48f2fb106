#pragma once

#include "editor/PluginEditor.h"
#include "support/ProcessorTest.h"
#include "support/SystemMessageQueue.h"
#include "support/TestTimeLimit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Runs the message loop until `condition` holds, and says whether it does. The deadline is
// a hang guard only: a condition that never comes would otherwise hang the run.
inline bool runMessageLoopUntil (const std::function<bool()>& condition, double timeoutSeconds = hangGuardSeconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        if (! dispatchNextSystemMessage (true))
            juce::Thread::sleep (1);
    }

    return true;
}

// Runs the message loop until the messages posted before this call have been handled
// (the queue keeps their order): what they had left to do is done.
inline bool runPostedMessages()
{
    auto markerRan = std::make_shared<bool> (false);
    return juce::MessageManager::callAsync ([markerRan] { *markerRan = true; })
        && runMessageLoopUntil ([markerRan] { return *markerRan; });
}

// The first component of a type under a component, at any depth, that matches.
template <typename Type>
Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& matches = [] (Type&) { return true; })
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && matches (*typed))
            return typed;
        if (auto* found = findChild<Type> (*child, matches))
            return found;
    }
    return nullptr;
}

// Paints a component and its children into an image with the software renderer.
inline juce::Image paintIntoImage (juce::Component& component, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

inline juce::Image paintIntoImage (juce::Component& component)
{
    return paintIntoImage (component, component.getWidth(), component.getHeight());
}

// The brightest pixel of the 3 x 3 square around a point: a thin stroke's anti-aliased edge
// may fall either side of the pixel its geometry names.
inline juce::Colour brightestAround (const juce::Image& image, int x, int y)
{
    juce::Colour brightest = image.getPixelAt (x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto c = image.getPixelAt (x + dx, y + dy);
            if (c.getRed() + c.getGreen() + c.getBlue() > brightest.getRed() + brightest.getGreen() + brightest.getBlue())
                brightest = c;
        }
    return brightest;
}

// A mouse event at a point of a component, as the framework would deliver a press or drag there.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time(), position, juce::Time(), 1, false);
}

// Reaches the editor's private members; tests read and drive them as the editor's own code would.
struct EditorTestAccess
{
    using Editor = QuorindHalvoAudioProcessorEditor;
    using Page = Editor::Page;

    static MacroOrb& exciterOrb (Editor& e) { return e.exciterOrb; }
    static MacroOrb& stringOrb (Editor& e) { return e.stringOrb; }
    static VisionCore& visionCore (Editor& e) { return e.visionCore; }
    static SmallMacroKnob& smallKnob (Editor& e, int index) { return e.smallKnobs[(size_t) index]; }
    static std::array<juce::Component*, 7> pages (Editor& e) { return e.pages(); }
    static juce::Label& titleLabel (Editor& e) { return e.titleLabel; }
    static juce::Label& subtitleLabel (Editor& e) { return e.subtitleLabel; }
    static Page activePage (Editor& e) { return e.activePage; }
    static juce::TextButton& tabButton (Editor& e, int index) { return e.tabButtons[(size_t) index]; }
    static juce::Slider& outputSlider (Editor& e) { return e.outputSlider; }
    static juce::TextButton& aboutButton (Editor& e) { return e.aboutButton; }
    static juce::TextButton& previousButton (Editor& e) { return e.previousButton; }
    static juce::TextButton& nextButton (Editor& e) { return e.nextButton; }
    static juce::TextButton& favouriteButton (Editor& e) { return e.favouriteButton; }
    static juce::TextButton& saveButton (Editor& e) { return e.saveButton; }
    static juce::TextButton& loadButton (Editor& e) { return e.loadButton; }
    static juce::ComboBox& categoryCombo (Editor& e) { return e.categoryCombo; }
    static juce::ComboBox& presetCombo (Editor& e) { return e.presetCombo; }
    static juce::TextButton& inspireButton (Editor& e) { return e.inspireButton; }
    static juce::TextButton& evolveButton (Editor& e) { return e.evolveButton; }
    static juce::Label& performanceLabel (Editor& e) { return e.performanceLabel; }
    static std::array<juce::TextButton*, 4> performanceButtons (Editor& e) { return e.performanceButtons(); }
    static std::array<juce::TextButton*, 3> spareButtons (Editor& e) { return { &e.spareButton1, &e.spareButton2, &e.spareButton3 }; }
    static std::array<juce::TextButton*, 4> effectSwitches (Editor& e) { return e.effectSwitches(); }
    static AboutOverlay* aboutOverlay (Editor& e) { return e.aboutOverlay.get(); }
    static void setAboutOverlay (Editor& e, std::unique_ptr<AboutOverlay> overlay)
    {
        e.aboutOverlay = std::move (overlay);
        e.addChildComponent (*e.aboutOverlay);
    }
    static PresetBarController& presetBar (Editor& e) { return e.presetBar; }
    static void tick (Editor& e) { e.timerCallback(); }
    static bool timerRunning (Editor& e) { return e.isTimerRunning(); }
};

// Runs the message loop until the editor's own timer has ticked `ticks` more times: what a
// tick would do, or must not do, has then had its chance. Each tick sets every mode button's
// alpha (a click on one does too; none comes here), so the first button is given an alpha
// no tick gives, and a tick has run once that is gone.
inline bool runEditorTicks (QuorindHalvoAudioProcessorEditor& editor, int ticks)
{
    auto& marked = *EditorTestAccess::performanceButtons (editor)[0];
    for (int tick = 0; tick < ticks; ++tick)
    {
        marked.setAlpha (0.0f);
        if (! runMessageLoopUntil ([&marked] { return marked.getAlpha() > 0.0f; }))
            return false;
    }
    return true;
}

// A processor in a temporary HOME with an editor open on it.
class EditorTest : public ProcessorTest
{
protected:
    using Editor = QuorindHalvoAudioProcessorEditor;
    using Access = EditorTestAccess;

    void SetUp() override
    {
        ProcessorTest::SetUp();
        editor = std::make_unique<Editor> (*processor);
    }

    void TearDown() override
    {
        editor.reset();
        ProcessorTest::TearDown();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = processor->parameterState.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    float plainValue (const juce::String& id) { return processor->parameterState.getRawParameterValue (id)->load(); }

    void setPlainValue (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    std::unique_ptr<Editor> editor;
};
