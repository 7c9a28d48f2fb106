#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/KeptCoverage.h"
#include "editor/RadialGradientEllipse.h"
#include "editor/pages/RawParameter.h"

#include <vector>

class QuorindHalvoAudioProcessor;

// Body-type selector between the two orbs: seven body types on a 292-degree arc around an
// animated core whose colours follow the macros and effects. Its slider (0..6) is the value
// model the editor binds to morphMode.
class VisionCore : public juce::Component, private juce::Timer
{
public:
    explicit VisionCore (QuorindHalvoAudioProcessor&);
    ~VisionCore() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static juce::String getModeName (int index);
    static juce::Colour getModeColour (int index);

    // The body type the slider shows: its value rounded half to even, clamped to 0..6.
    int selectedType() const;

    // The body type a pointer at an angle (degrees, clockwise from pointing right) selects.
    static int typeForAngle (float degrees);

    void updateModeLabel();

    // One animation step: the phase moves on and starts again from 0 beyond 32 pi.
    void advanceAnimation();

    // What an animation step can change: the core with its halo. The caption, the corners
    // and the rim beyond the halo look the same in every frame, so the timer leaves them be.
    juce::Rectangle<int> animatedArea() const;

    // The parameter values the core's colours are blended from, in reading order.
    struct SoundInputs
    {
        float aether, drift, tone, motion, depth, width, space, air, warmth;
        float glowAmount, sparkleAmount;
        float chorusMix, ensembleMix, dimensionMix, reverbMix;
    };
    struct Palette
    {
        juce::Colour a, b, c;
    };
    static Palette blendPalette (const SoundInputs&);
    SoundInputs readSoundInputs() const;

    QuorindHalvoAudioProcessor& processorRef;
    float animationPhase = 0.0f;
    juce::Slider slider;
    juce::Label coreLabel;
    juce::Label modeLabel;

protected:
    // Not private, so that a test can count the ticks: a hidden core's tick shows nothing.
    void timerCallback() override;

private:
    void selectFromPosition (juce::Point<float> position);
    juce::Rectangle<float> coreSquare() const; // the core disc's square

    // Resolved once: painting never looks an identifier up.
    enum RawIndex
    {
        rawAether, rawDrift, rawTone, rawMotion, rawDepth, rawWidth, rawSpace, rawAir, rawWarmth,
        rawGlowAmount, rawSparkleAmount, rawChorusAmount, rawChorus, rawEnsembleAmount, rawEnsemble,
        rawDimensionAmount, rawDimension, rawReverbAmount, rawReverb, rawCount
    };
    std::vector<RawParameter> rawParameters;

    // The outline of the arc being stroked, kept so that its storage serves every frame.
    juce::Path arcOutline;
    // The core's two large gradients, drawn through kept images where the core lies on the pixel grid.
    RadialGradientEllipse bodyFill, nucleusFill;
    // The halo, the heart and the three rings: their outlines stay put while their colours move.
    enum SteadyShape { haloShape, bodyRimShape, heartShape, fineRingShape, outlineShape, steadyShapeCount };
    KeptCoverage steadyShapes { steadyShapeCount };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisionCore)
};
