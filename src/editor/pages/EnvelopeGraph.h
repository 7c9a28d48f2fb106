#pragma once

#include "editor/pages/EnvelopeGeometry.h"
#include "editor/pages/RawParameter.h"

#include <array>

class QuorindHalvoAudioProcessor;

// An ADSR display that edits its envelope's four parameters: each handle (or its stretch of
// curve) drags one parameter inside one change gesture, and every sounding voice glows at its
// place on the curve.
class EnvelopeGraph : public juce::Component
{
public:
    // The four parameters are looked up once, here; a missing one draws its fallback and cannot be dragged.
    EnvelopeGraph (QuorindHalvoAudioProcessor& processor, const juce::String& title, juce::Colour accent,
                   int envelopeIndex, const char* attackId, const char* decayId, const char* sustainId,
                   const char* releaseId);
    ~EnvelopeGraph() override;

    GraphGeometry createGeometry() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    DragTarget getHoverTarget() const { return hoverTarget; }
    DragTarget getDragTarget() const { return dragTarget; }
    const GraphGeometry& getDragStartGeometry() const { return dragStartGeometry; }
    const juce::String& getTitle() const { return title; }
    int getEnvelopeIndex() const { return envelopeIndex; }

private:
    void updateDraggedParameter (juce::Point<float> position);
    void updateCursorForTarget (DragTarget target);
    void paintHandle (juce::Graphics&, juce::Point<float> at, const char* letter, DragTarget target, float plotBottom) const;
    void paintVoiceMarkers (juce::Graphics&, const GraphGeometry&) const;

    QuorindHalvoAudioProcessor& processor;
    const juce::String title;
    const juce::Colour accent;
    const int envelopeIndex;
    // Attack, decay, sustain, release: their values for drawing, and the parameters a drag writes.
    const std::array<RawParameter, 4> values;
    const std::array<juce::RangedAudioParameter*, 4> parameters;

    DragTarget hoverTarget = DragTarget::none;
    DragTarget dragTarget = DragTarget::none;
    juce::RangedAudioParameter* dragParameter = nullptr;
    GraphGeometry dragStartGeometry;
    juce::Point<float> dragStartPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeGraph)
};
