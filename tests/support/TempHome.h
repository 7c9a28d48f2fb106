#pragma once

#include "support/FreshHome.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <optional>

// A home of the test's own (see FreshHome.h) for the lifetime of the test, so that nothing
// a test constructs can read or write the real user's preset folder. Made before the
// fixture's members: a member that is a component brings up the framework's desktop,
// which starts a child with the HOME of that moment.
class TempHomeTest : public ::testing::Test
{
protected:
    TempHomeTest()
    {
        freshHome.emplace ("quorind-home-");
        home = freshHome->folder();
    }

    void SetUp() override { ASSERT_TRUE (freshHome->confirmInUse ("quorind-tests")); }

    void TearDown() override { freshHome.reset(); }

    // The user preset folder as the processor derives it from the test's home.
    juce::File userPresetFolder() const { return PresetFileFormat::userPresetFolder(); }

    juce::File home;

private:
    std::optional<FreshHome> freshHome;
};
