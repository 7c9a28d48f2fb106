#pragma once

#include "processor/PluginProcessor.h"
#include "support/TempHome.h"

#include <memory>

// A fresh processor per test, built and destroyed while HOME points at a temporary folder.
class ProcessorTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        processor = std::make_unique<QuorindHalvoAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        TempHomeTest::TearDown();
    }

    std::unique_ptr<QuorindHalvoAudioProcessor> processor;
};
