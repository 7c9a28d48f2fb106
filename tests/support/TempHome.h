#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cstdlib>
#include <unistd.h>

// Points HOME at a fresh temporary folder for the lifetime of the test, so that
// nothing a test constructs can read or write the real user's preset folder.
class TempHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CTest runs test processes side by side: the name must not be one that another
        // process can pick at the same moment, or one test's clean-up deletes the other's HOME.
        const auto unique = juce::String ("quorind-home-") + juce::String ((int) ::getpid()) + "-"
                            + juce::String::toHexString (juce::Random().nextInt64());
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (unique);
        ASSERT_FALSE (home.exists());
        ASSERT_TRUE (home.createDirectory().wasOk());

        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
            previousConfigHome = old;

        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    void TearDown() override
    {
        if (previousHome.isNotEmpty())
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        if (previousConfigHome.isNotEmpty())
            ::setenv ("XDG_CONFIG_HOME", previousConfigHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    // The user preset folder as the processor derives it from the temporary HOME.
    juce::File userPresetFolder() const
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Bexom Audio")
            .getChildFile ("Quorind Halvo - Resonant String & Pluck Synth")
            .getChildFile ("Presets");
    }

    juce::File home;
    juce::String previousHome, previousConfigHome;
};
