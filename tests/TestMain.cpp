#include "support/ChildHomeCheck.h"
#include "support/FreshHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    keepSettingsChildrenInMemory();
    ::testing::InitGoogleTest (&argc, argv);
    ChildHomeCheck::install (::testing::UnitTest::GetInstance()->listeners());
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
