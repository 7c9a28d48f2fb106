#pragma once

#include "support/ProcessorTest.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pagetest
{
inline void setPlain (QuorindHalvoAudioProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = processor.parameterState.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline float plainValue (QuorindHalvoAudioProcessor& processor, const juce::String& id)
{
    return processor.parameterState.getRawParameterValue (id)->load();
}

// What kind of parameter a control is bound to.
enum class BoundKind { floatValue, choice, toggle };

inline void expectParameterKind (QuorindHalvoAudioProcessor& processor, const juce::String& id, BoundKind kind)
{
    auto* parameter = processor.parameterState.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    switch (kind)
    {
        case BoundKind::floatValue: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr) << id; break;
        case BoundKind::choice:     EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameter), nullptr) << id; break;
        case BoundKind::toggle:     EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr) << id; break;
    }
}

// Paints the page with its children into an image of its own size, as the framework would.
inline juce::Image paintWhole (juce::Component& page)
{
    juce::Image image (juce::Image::ARGB, std::max (page.getWidth(), 1), std::max (page.getHeight(), 1), true);
    juce::Graphics g (image);
    page.paintEntireComponent (g, true);
    return image;
}

// Paints before any layout, then at the design size and at sizes far below it; none may crash.
inline void paintAtEverySize (juce::Component& page)
{
    juce::Image image (juce::Image::ARGB, 1180, 720, true);
    {
        juce::Graphics g (image);
        page.paint (g);
    }

    for (const auto& size : { juce::Point<int> (1180, 720), juce::Point<int> (120, 80), juce::Point<int> (30, 20),
                              juce::Point<int> (1, 1), juce::Point<int> (0, 0), juce::Point<int> (1180, 720) })
    {
        page.setSize (size.x, size.y);
        paintWhole (page);
    }
}
} // namespace pagetest
