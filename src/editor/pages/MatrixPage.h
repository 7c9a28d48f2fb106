#pragma once

#include "editor/pages/MatrixRouteRow.h"
#include "editor/pages/PageBackdrop.h"
#include "editor/pages/PageControlBinding.h"

#include <array>
#include <memory>

class QuorindHalvoAudioProcessor;

// The twelve modulation routes in two panels of six. Each route shows as an active card
// while it has a source, a target and a depth; its button switches a complete route's depth
// between 0 and 0.24.
class MatrixPage : public juce::Component, private juce::Timer
{
public:
    explicit MatrixPage (QuorindHalvoAudioProcessor&);
    ~MatrixPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // The route button's action for route `routeIndex` 0..11.
    void toggleRoute (int routeIndex);

    MatrixRouteRow& getRouteRow (int routeIndex) { return *routeRows[(size_t) routeIndex]; }
    juce::Rectangle<int> getLeftPanelArea() const { return leftPanelArea; }
    juce::Rectangle<int> getRightPanelArea() const { return rightPanelArea; }
    const PageControlBinding& getBinding() const { return binding; }

private:
    void layoutRouteRows (juce::Rectangle<int> panel, int firstRouteIndex);
    void drawBackdrop (juce::Graphics&) const;
    void drawRouteCard (juce::Graphics& g, MatrixRouteRow& row, int routeIndex);

    QuorindHalvoAudioProcessor& processor;
    std::array<std::unique_ptr<MatrixRouteRow>, MatrixRouteRow::numRoutes> routeRows;
    PageControlBinding binding;
    juce::Rectangle<int> leftPanelArea, rightPanelArea;
    PageBackdrop backdrop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixPage)
};
