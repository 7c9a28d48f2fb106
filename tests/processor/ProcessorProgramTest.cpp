/*
 * Checks that the processor exposes a single program called Default and that every program call is
 * inert: selecting any index or renaming leaves the current program, the preset name, the
 * pending-apply flag and the saved state bytes exactly as they were.
 */
#include "support/ProcessorTest.h"

#include <gtest/gtest.h>

namespace
{
// Captures the processor's saved state as bytes so that two moments can be compared whole.
juce::MemoryBlock stateOf (QuorindHalvoAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
} // namespace

using ProcessorProgramTest = ProcessorTest;

TEST_F (ProcessorProgramTest, OneProgramNamedDefaultWhoseSelectionChangesNothing)
{
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Default");
    EXPECT_TRUE (processor->getProgramName (1).isEmpty());
    EXPECT_TRUE (processor->getProgramName (-1).isEmpty());

    processor->prepareToPlay (48000.0, 256);
    const auto stateBefore = stateOf (*processor);
    const auto presetNameBefore = processor->currentPresetIdentity().name;

    processor->setCurrentProgram (0);
    // Index 3 is out of range and must be ignored rather than change the current program.
    processor->setCurrentProgram (3);
    processor->changeProgramName (0, "Renamed");

    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Default");
    EXPECT_EQ (processor->currentPresetIdentity().name, presetNameBefore);
    EXPECT_FALSE (processor->presetApplyPending.load());
    EXPECT_EQ (stateOf (*processor), stateBefore);
}
