#include <gtest/gtest.h>

#include "editor/EditorTestSupport.h"
#include "editor/StarMarks.h"
#include "support/PresetLibraryFields.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
juce::MemoryBlock savedState (QuorindHalvoAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Restores on a thread of its own, as a host may.
void restoreOnHostThread (QuorindHalvoAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    std::thread host ([&] { processor.setStateInformation (blob.getData(), (int) blob.getSize()); });
    host.join();
}

class EditorHostRestoreTest : public EditorTest
{
protected:
    void applyFactoryPreset (const juce::String& name)
    {
        const auto index = processor->findFactoryPresetIndex ("All Sounds", name);
        ASSERT_GE (index, 0) << name;
        ASSERT_TRUE (processor->applyPresetAt (index));
    }

    juce::ComboBox& categoryBox() { return Access::categoryCombo (*editor); }
    juce::ComboBox& presetBox() { return Access::presetCombo (*editor); }
    juce::String starText() { return Access::favouriteButton (*editor).getButtonText(); }
};
} // namespace

// A host restores states one after another with the window open: after the editor's next
// timer tick the preset bar shows each restored preset in its own category, with its star.
TEST_F (EditorHostRestoreTest, ThePresetBarFollowsEachRestoredState)
{
    auto userSound = processor->captureCurrentPresetData();
    userSound.name = "Night Pad";
    userSound.category = "Pads";
    libraryFieldsOf (*processor).userPresets.push_back (UserPreset (userSound));

    struct Case { juce::String label, category, box, star; juce::MemoryBlock blob; };
    std::vector<Case> cases;

    applyFactoryPreset ("Blade Hammer Strike");
    ASSERT_TRUE (processor->toggleCurrentPresetFavourite().wasOk());
    cases.push_back ({ "favourite factory", "Metal Instruments", filledStar + " Blade Hammer Strike", filledStar, savedState (*processor) });

    applyFactoryPreset ("Cedar Finger Pluck");
    cases.push_back ({ "factory", "Wood Instruments", hollowStar + " Cedar Finger Pluck", hollowStar, savedState (*processor) });

    ASSERT_TRUE (processor->applyPresetAt ((int) processor->getFactoryPresets().size()));
    cases.push_back ({ "user", "Pads", hollowStar + " Night Pad", hollowStar, savedState (*processor) });

    const auto generated = processor->createRandomQuorindPreset();
    processor->applyPresetData (generated);
    cases.push_back ({ "generated, in no list", "All Sounds", generated.name, hollowStar, savedState (*processor) });

    // The restores alternate between the states, so each one changes what is shown.
    cases.push_back (cases[0]);
    cases.push_back (cases[2]);

    categoryBox().setText ("Crystal Instruments", juce::dontSendNotification);
    editor->refreshPresetControls();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto shownBefore = presetBox().getText();
        processor->presetApplyPending = false;

        restoreOnHostThread (*processor, c.blob);
        EXPECT_EQ (presetBox().getText(), shownBefore); // nothing touched off the message thread

        Access::tick (*editor);
        EXPECT_EQ (categoryBox().getText(), c.category);
        EXPECT_EQ (presetBox().getText(), c.box);
        EXPECT_EQ (starText(), c.star);
        EXPECT_TRUE (processor->presetApplyPending.load()); // the restore itself loads the sound, not the bar

        // Later ticks leave a display the user has changed since alone.
        categoryBox().setText ("Hollow Organic Bodies", juce::dontSendNotification);
        Access::tick (*editor);
        EXPECT_EQ (categoryBox().getText(), "Hollow Organic Bodies");
    }
}

// A host thread saves and restores states without pause while editors open, refresh and
// tick on the message thread: the identity is only ever read as a copy taken under the
// library's lock, so a ThreadSanitizer build reports no race, and the end is consistent.
TEST_F (EditorHostRestoreTest, AHostThreadRestoringWhileTheEditorRefreshes)
{
    editor.reset();

    applyFactoryPreset ("Blade Hammer Strike");
    const auto first = savedState (*processor);
    applyFactoryPreset ("Cedar Finger Pluck");
    const auto second = savedState (*processor);

    std::atomic<bool> done { false };
    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        juce::MemoryBlock saved;
        for (int i = 0;; ++i)
        {
            const auto& blob = (i % 2 == 0) ? first : second;
            processor->setStateInformation (blob.getData(), (int) blob.getSize());
            processor->getStateInformation (saved);
            restores.fetch_add (1);

            if (blob == second && done.load())
                break;
        }
    });

    for (int open = 0; open < 3; ++open)
    {
        editor = std::make_unique<Editor> (*processor);
        for (int i = 0; i < 20; ++i)
        {
            Access::tick (*editor);
            editor->refreshPresetControls();
            editor->updatePresetFavouriteButton();
        }
        editor.reset();
    }

    done = true;
    host.join();
    EXPECT_GE (restores.load(), 2);

    // The last restore was the second state; the editor opened now shows it after a tick.
    editor = std::make_unique<Editor> (*processor);
    Access::tick (*editor);
    EXPECT_EQ (presetBox().getText(), hollowStar + " Cedar Finger Pluck");
}
