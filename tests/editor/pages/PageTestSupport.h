#pragma once

#include "editor/pages/PageControlBinding.h"
#include "editor/pages/PageKnob.h"
#include "support/PresetLibraryFields.h"
#include "support/ProcessorTest.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pagetest
{
// A page of type Page built on a fresh processor, destroyed before it.
template <typename Page>
class PageTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        page = std::make_unique<Page> (*processor);
    }

    void TearDown() override
    {
        page.reset();
        ProcessorTest::TearDown();
    }

    std::unique_ptr<Page> page;
};

inline QuorindHalvoAudioProcessor::PresetData namedPreset (const juce::String& name, const juce::String& category)
{
    QuorindHalvoAudioProcessor::PresetData preset;
    preset.name = name;
    preset.category = category;
    return preset;
}

// The browser's library: the factory bank plus three user presets, one named like factory
// preset 0 and one in a category no factory preset has ("Zephyr Pads"), and one favourite of
// each kind (the last factory preset and "Mine").
inline void fillBrowserLibrary (QuorindHalvoAudioProcessor& processor)
{
    processor.ensureFactoryPresetsBuilt();
    libraryFieldsOf (processor).userPresets = { UserPreset (namedPreset ("Mine", "User")),
                              UserPreset (namedPreset (processor.getFactoryPresets().front().name, "User")),
                              UserPreset (namedPreset ("Glass Dream", "Zephyr Pads")) };
    libraryFieldsOf (processor).favourites = { "F:" + processor.getFactoryPresets().back().name, "U:Mine" };
}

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
// Every identifier a page bound is a parameter of the layout of the kind its control needs:
// knobs a number, buttons a switch, combo boxes a choice with one item per choice.
inline void expectBindingsMatchTheLayout (const PageControlBinding& binding, juce::AudioProcessorValueTreeState& state)
{
    using Kind = PageControlBinding::BoundControl::Kind;
    for (const auto& bound : binding.getBoundControls())
    {
        auto* parameter = state.getParameter (bound.parameterId);
        ASSERT_NE (parameter, nullptr) << bound.parameterId;
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
        auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter);
        switch (bound.kind)
        {
            case Kind::knob:
                EXPECT_TRUE (choice == nullptr && toggle == nullptr) << bound.parameterId;
                break;
            case Kind::button:
                EXPECT_NE (toggle, nullptr) << bound.parameterId;
                break;
            case Kind::comboBox:
                ASSERT_NE (choice, nullptr) << bound.parameterId;
                EXPECT_EQ (choice->choices.size(), bound.numItems) << bound.parameterId;
                break;
        }
    }
}

// The knob captions among a page's children, in child order.
inline juce::StringArray knobCaptions (const juce::Component& page)
{
    juce::StringArray captions;
    for (auto* child : page.getChildren())
        if (auto* knob = dynamic_cast<PageKnob*> (child))
            captions.add (knob->name);
    return captions;
}

// A grid page at the design size: only the faint veil in the margins and gaps, the four
// panels' dark bodies in the grid (sampled in the strip between a panel's card and its knobs,
// near its right end). Toward a panel's top-left its body fades into the accent's faint tint,
// as bright there as the framework's gradient blending makes it (brighter since JUCE 7.0.6).
inline void expectVeilAndPanels (const juce::Image& page)
{
    for (auto margin : { juce::Point<int> (5, 5), juce::Point<int> (590, 360), juce::Point<int> (1175, 715) })
        EXPECT_EQ (page.getPixelAt (margin.x, margin.y).getAlpha(), 0x14) << margin.toString();
    for (auto inside : { juce::Point<int> (560, 190), juce::Point<int> (1155, 190), juce::Point<int> (560, 540), juce::Point<int> (1155, 540) })
    {
        const auto pixel = page.getPixelAt (inside.x, inside.y);
        EXPECT_GT (pixel.getAlpha(), 0x80) << inside.toString();
        EXPECT_LT (pixel.getBrightness(), 0.2f) << inside.toString();
    }
}
} // namespace pagetest
