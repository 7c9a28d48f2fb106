/*
 * Builds and runs the plug-in window. The constructor configures, adds, shows and binds the
 * controls, then starts a 50 ms timer. Each tick re-reads the performance mode for the segment
 * buttons and the restricted knobs, and lets the preset bar follow state restores. layOutChildren
 * places every control in 1180 x 720 design coordinates, and the transform from designTransformFor
 * maps those controls, and paint, onto the window. The background, frame and preset-bar panel go
 * into a cached image keyed by window size, pixel scale, preset-bar position and page; only the
 * output knob is drawn afresh on each paint.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorFont.h"
#include "editor/PerformanceModeControl.h"
#include "editor/QuorindButtonLookAndFeel.h"
#include "editor/QuorindComboLookAndFeel.h"
#include "editor/WidgetDrawing.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdio>

namespace
{
// Both limits keep the 1180 : 720 design ratio, at 0.75 and 2 times design size (885 = 0.75 x
// 1180, 2360 = 2 x 1180), so they agree with the fixed aspect ratio set in the constructor.
constexpr int minimumWidth = 885, minimumHeight = 540;
constexpr int maximumWidth = 2360, maximumHeight = 1440;
constexpr int timerIntervalMs = 50;

// Segment buttons show the current mode at full alpha and the others at 0.72. disabledAlpha dims
// the knobs that saver modes disable, and reducedAlpha dims the Release knob in Ultra Saver.
constexpr float selectedModeAlpha = 1.0f;
constexpr float unselectedModeAlpha = 0.72f;
constexpr float disabledAlpha = 0.3f;
constexpr float reducedAlpha = 0.68f;

// Effect switches: bound parameter and place in the design space, top to bottom.
struct EffectSwitchSpec
{
    // Bound through a ButtonAttachment in bindMainSurface, which pairs entry i with
    // effectSwitches()[i], so this order must match that list: chorus, ensemble, dimension,
    // reverb.
    const char* parameterId;
    int y;
};
// Rows step by 33 (25 high plus a gap of 8). The first two share y with the Inspire and Evolve
// buttons, which mirror the switches about x = 590 (42 + 1138 = 1180).
constexpr std::array<EffectSwitchSpec, 4> effectSwitchSpecs { {
    { "chorus", 568 }, { "ensemble", 601 }, { "dimension", 634 }, { "reverb", 667 } } };
constexpr int effectSwitchX = 954, effectSwitchWidth = 184, effectSwitchHeight = 25;

juce::Point<float> pointOnCircle (float centreX, float centreY, float radius, float degrees)
{
    return juce::Point<float> (centreX, centreY) + widgetdrawing::direction (degrees) * radius;
}

// The outline around the two orbs and the selector: four arcs of radius 180, each as a
// polyline, joined by cubic curves; symmetric about x = 590.
juce::Path mainFramePath()
{
    constexpr float radius = 180.0f;
    juce::Path path;

    // Appends straight lines from the path's current end to evenly spaced angles between from and
    // to. It starts at i = 1 because the point at from is already the end. The first arc steps
    // -260 / 96, about -2.7 degrees per line.
    auto addArc = [&path] (float cx, float cy, float from, float to, int segments)
    {
        for (int i = 1; i <= segments; ++i)
            path.lineTo (pointOnCircle (cx, cy, radius, from + (to - from) * (float) i / (float) segments));
    };

    // The orb centres 243 and 937 lie 347 either side of 590, and the cubic control points mirror
    // too (369.612 + 810.388 = 1180). Each arc's first line starts wherever the previous cubic
    // ended.
    path.startNewSubPath (pointOnCircle (243.0f, 250.0f, radius, -42.0f));
    addArc (243.0f, 250.0f, -42.0f, -302.0f, 96);
    path.cubicTo (369.612f, 383.950f, 445.040f, 318.442f, 474.298f, 327.888f);
    addArc (590.0f, 190.0f, 130.0f, 50.0f, 56);
    path.cubicTo (734.960f, 318.442f, 810.388f, 383.950f, 841.615f, 402.649f);
    addArc (937.0f, 250.0f, 122.0f, -138.0f, 96);
    path.cubicTo (783.992f, 142.590f, 746.550f, 94.467f, 727.888f, 74.298f);
    addArc (590.0f, 190.0f, -40.0f, -140.0f, 64);
    path.cubicTo (433.450f, 94.467f, 396.008f, 142.590f, 376.766f, 129.556f);
    // Closing adds the last edge back to the start point at -42 degrees on the left orb's circle.
    path.closeSubPath();
    return path;
}
} // namespace

//==============================================================================
QuorindHalvoAudioProcessorEditor::QuorindHalvoAudioProcessorEditor (QuorindHalvoAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    // Lays the members out at once, before any of them has a text, a look or a binding.
    setSize (designWidth, designHeight);
    // The second argument adds the bottom-right corner resizer as well as making the window
    // resizable.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // getConstrainer can return null, hence the check. A ratio of 1180 / 720, about 1.639, keeps
    // the window the design's shape, so the uniform transform leaves little or no margin.
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    configureHeaderAndPresetBar();
    addChildrenInDrawingOrder();
    createAboutOverlay();
    setActivePage (Page::Main);
    bindMainSurface();
    refreshPresetControls();
    // Runs once here so the knobs and FX page reflect the stored performance mode before the first
    // timer tick.
    updatePerformanceRestrictedGui();
    fxPage.updatePerformanceModeRestrictions();
    // Started last, so no tick can reach a control that is not yet added or bound.
    startTimer (timerIntervalMs);
}

QuorindHalvoAudioProcessorEditor::~QuorindHalvoAudioProcessorEditor()
{
    // No tick may run on a half-destroyed editor.
    stopTimer();
    presetFileDialogs.close();
    aboutOverlay.reset();

    // Attachments deregister from their widgets, so they go while the widgets still exist.
    outputAttachment.reset();
    morphModeAttachment.reset();
    driftAttachment.reset();
    aetherAttachment.reset();
    // pop_back releases the attachments newest first, the reverse of their creation in
    // bindMainSurface.
    while (! knobAttachments.empty())
        knobAttachments.pop_back();
    while (! toggleAttachments.empty())
        toggleAttachments.pop_back();

    // The shared looks outlive every editor; no destroyed control may point at them.
    for (auto* button : styledButtons())
        button->setLookAndFeel (nullptr);
    // The combo boxes are not in styledButtons, so their look is cleared on its own.
    categoryCombo.setLookAndFeel (nullptr);
    presetCombo.setLookAndFeel (nullptr);
}

// Collects the 8 tab buttons and 16 named buttons, 24 in all; the three spare buttons are not
// among them.
std::vector<juce::Button*> QuorindHalvoAudioProcessorEditor::styledButtons()
{
    std::vector<juce::Button*> buttons;
    for (auto& tab : tabButtons)
        buttons.push_back (&tab);
    for (auto* button : { &inspireButton, &evolveButton, &fullButton, &optimalButton, &cpuSaverButton, &ultraSaverButton,
                          &chorusToggle, &ensembleToggle, &dimensionToggle, &reverbToggle,
                          &aboutButton, &previousButton, &nextButton, &favouriteButton, &saveButton, &loadButton })
        buttons.push_back (button);
    return buttons;
}

// Gathers 8 tabs, 3 large widgets, 13 small knobs, 14 header controls, 4 performance buttons and 4
// effect switches: 46 components, each given the design transform in resized. Pages are left out
// because resized sets their bounds itself.
std::vector<juce::Component*> QuorindHalvoAudioProcessorEditor::laidOutControls()
{
    std::vector<juce::Component*> controls;
    for (auto& tab : tabButtons)
        controls.push_back (&tab);
    controls.insert (controls.end(), { &exciterOrb, &stringOrb, &visionCore });
    for (auto& knob : smallKnobs)
        controls.push_back (&knob);
    for (auto* control : headerControls())
        controls.push_back (control);
    for (auto* button : performanceButtons())
        controls.push_back (button);
    for (auto* effectSwitch : effectSwitches())
        controls.push_back (effectSwitch);
    return controls;
}

void QuorindHalvoAudioProcessorEditor::addChildrenInDrawingOrder()
{
    // Tabs are added first, so they lie beneath everything else, and are hidden at once.
    // setActivePage later changes only their toggle state, never their visibility.
    for (auto& tab : tabButtons)
    {
        addAndMakeVisible (tab);
        tab.setVisible (false);
    }

    // Pages go in hidden, above the tabs but below the main surface; setActivePage decides which,
    // if any, is shown.
    for (auto* page : pages())
        addChildComponent (page);

    addAndMakeVisible (exciterOrb);
    addAndMakeVisible (stringOrb);
    addAndMakeVisible (visionCore);
    for (auto& knob : smallKnobs)
        addAndMakeVisible (knob);

    for (auto* child : headerControls())
        addAndMakeVisible (child);
    for (auto* button : performanceButtons())
        addAndMakeVisible (button);

    // Added last, so the switches start in front of every other child, which is the order
    // effectSwitchesAreInFront checks for.
    for (auto* effectSwitch : effectSwitches())
        addAndMakeVisible (effectSwitch);
}

void QuorindHalvoAudioProcessorEditor::bindMainSurface()
{
    auto& state = processorRef.parameterState;

    // Creating an attachment sets its widget from the parameter's current value, so the widgets
    // show the stored state from the start.
    aetherAttachment = std::make_unique<SliderAttachment> (state, "aether", exciterOrb.slider);
    driftAttachment = std::make_unique<SliderAttachment> (state, "drift", stringOrb.slider);
    morphModeAttachment = std::make_unique<SliderAttachment> (state, "morphMode", visionCore.slider);
    outputAttachment = std::make_unique<SliderAttachment> (state, "output", outputSlider);

    for (size_t i = 0; i < mainSurfaceKnobs.size(); ++i)
        knobAttachments.push_back (std::make_unique<SliderAttachment> (state, mainSurfaceKnobs[i].parameterId, smallKnobs[i].slider));

    auto switches = effectSwitches();
    for (size_t i = 0; i < switches.size(); ++i)
        toggleAttachments.push_back (std::make_unique<ButtonAttachment> (state, effectSwitchSpecs[i].parameterId, *switches[i]));
}

//==============================================================================
juce::AffineTransform QuorindHalvoAudioProcessorEditor::designTransformFor (int width, int height)
{
    // Fits the whole design inside the window and centres it. For 1475 x 720: scale = min(1.25,
    // 1.0) = 1.0, tx = 737.5 - 590 = 147.5, ty = 0, leaving margins 147.5 wide left and right. For
    // 885 x 540 the scale is 0.75 and both offsets are 0.
    const float w = (float) width, h = (float) height;
    const float scale = juce::jmin (w / (float) designWidth, h / (float) designHeight);
    const float tx = w * 0.5f - (float) designWidth * scale * 0.5f;
    const float ty = h * 0.5f - (float) designHeight * scale * 0.5f;
    return juce::AffineTransform::scale (scale).translated (tx, ty);
}

void QuorindHalvoAudioProcessorEditor::resized()
{
    // Children get their bounds in design coordinates; the transform set below maps them to the
    // window, so the bounds never depend on the window size.
    layOutChildren();

    const auto transform = designTransformFor (getWidth(), getHeight());
    for (auto* child : laidOutControls())
        child->setTransform (transform);

    // Pages cover the whole design space and share the same transform.
    for (auto* page : pages())
    {
        page->setBounds (0, 0, designWidth, designHeight);
        page->setTransform (transform);
    }

    // Runs on every resize so the switches' visibility and stacking hold after layout.
    bringEffectSwitchesToFront();

    // The first call comes from the constructor's setSize, before the overlay exists.
    if (aboutOverlay != nullptr)
        aboutOverlay->setBounds (getLocalBounds());
}

void QuorindHalvoAudioProcessorEditor::layOutChildren()
{
    // Tabs step by 138 (132 wide plus a gap of 6), so tab 7 spans 1007 to 1139.
    for (int k = 0; k < pageCount; ++k)
        tabButtons[(size_t) k].setBounds (41 + 138 * k, 15, 132, 30);

    aboutButton.setBounds (1074, 9, 76, 25);
    performanceLabel.setBounds (742, 8, 330, 22);
    // The four segments run from 742 to 1072 with gaps of 4, in performanceButtons() order, so
    // segment i stands for mode i.
    fullButton.setBounds (742, 32, 54, 27);
    optimalButton.setBounds (800, 32, 78, 27);
    cpuSaverButton.setBounds (882, 32, 94, 27);
    ultraSaverButton.setBounds (980, 32, 92, 27);

    visionCore.setBounds (450, 30, 280, 320);
    // The orbs mirror about x = 590 (18 + 1162 = 1180). The selector's 450..730 also centres on
    // 590 and overlaps both orbs.
    exciterOrb.setBounds (18, 55, 450, 390);
    stringOrb.setBounds (712, 55, 450, 390);

    for (size_t i = 0; i < mainSurfaceKnobs.size(); ++i)
    {
        const auto& spec = mainSurfaceKnobs[i];
        smallKnobs[i].setBounds (spec.x, spec.y, spec.width, spec.height);
    }

    inspireButton.setBounds (42, 568, 184, 25);
    evolveButton.setBounds (42, 601, 184, 25);

    auto switches = effectSwitches();
    for (size_t i = 0; i < switches.size(); ++i)
        switches[i]->setBounds (effectSwitchX, effectSwitchSpecs[i].y, effectSwitchWidth, effectSwitchHeight);

    titleLabel.setBounds (244, 572, 692, 44);
    subtitleLabel.setBounds (244, 616, 692, 18);

    // The preset bar hangs from the subtitle's bottom edge.
    const int y0 = subtitleLabel.getBottom();
    previousButton.setBounds (185, y0 + 19, 30, 30);
    nextButton.setBounds (225, y0 + 19, 30, 30);
    categoryCombo.setBounds (268, y0 + 29, 108, 20);
    presetCombo.setBounds (386, y0 + 29, 200, 20);
    favouriteButton.setBounds (595, y0 + 19, 26, 30);
    saveButton.setBounds (629, y0 + 19, 48, 30);
    loadButton.setBounds (685, y0 + 19, 48, 30);
    // With the subtitle ending at 616 + 18, y0 is 634, so the round buttons sit at 653 and the
    // combo boxes at 663. The output knob's 52 square spans y0 + 8 to y0 + 60, and paintOutputKnob
    // draws from these bounds.
    outputSlider.setBounds (784, y0 + 8, 52, 52);
}

bool QuorindHalvoAudioProcessorEditor::effectSwitchesAreInFront()
{
    // In front means: the last children below the always-on-top ones, in switch order.
    const auto& children = getChildren();
    // Skips the always-on-top children at the end of the list, which JUCE keeps above the others
    // anyway.
    int index = children.size() - 1;
    while (index >= 0 && children[index]->isAlwaysOnTop())
        --index;

    auto switches = effectSwitches();
    // Walks the switches from the last one back, against the children from index down. Any
    // mismatch, or running out of children, means the order must be restored.
    for (auto it = switches.rbegin(); it != switches.rend(); ++it, --index)
        if (index < 0 || children[index] != *it)
            return false;
    return true;
}

void QuorindHalvoAudioProcessorEditor::bringEffectSwitchesToFront()
{
    const bool show = activePage == Page::Main;
    // Raising a switch that is already in place would still move it past the resizable
    // corner's neighbours and repaint it; the timer asks for this 20 times a second.
    const bool raise = show && ! effectSwitchesAreInFront();
    for (auto* effectSwitch : effectSwitches())
    {
        effectSwitch->setVisible (show);
        // Switches stay enabled and opaque in every performance mode, even though the restriction
        // pass calls this after dimming knobs.
        effectSwitch->setEnabled (true);
        effectSwitch->setAlpha (1.0f);
        if (raise)
            effectSwitch->toFront (false);
    }
}

//==============================================================================
void QuorindHalvoAudioProcessorEditor::setActivePage (Page)
{
    // The editor only ever shows its main surface.
    activePage = Page::Main;

    // Since activePage is always Main, only tab 0 is toggled on.
    for (int k = 0; k < pageCount; ++k)
        tabButtons[(size_t) k].setToggleState (k == (int) activePage, juce::dontSendNotification);

    const bool show = activePage == Page::Main;
    // Cast to a common pointer type because the braced list mixes MacroOrb and VisionCore.
    for (juce::Component* widget : { (juce::Component*) &exciterOrb, (juce::Component*) &stringOrb, (juce::Component*) &visionCore })
        widget->setVisible (show);
    for (auto& knob : smallKnobs)
        knob.setVisible (show);
    for (auto* widget : headerControls())
        widget->setVisible (show);
    spareButton1.setVisible (show);
    for (auto* button : performanceButtons())
        button->setVisible (show);

    // The second and third spare buttons are hidden and disabled on every call, whatever the page.
    for (auto* spare : { &spareButton2, &spareButton3 })
    {
        spare->setVisible (false);
        spare->setEnabled (false);
    }

    // Shows the effect switches too.
    bringEffectSwitchesToFront();

    // Enum page i + 1 maps to pages()[i]. With activePage fixed at Main, whose value is 0, every
    // page is hidden.
    auto allPages = pages();
    for (size_t i = 0; i < allPages.size(); ++i)
        allPages[i]->setVisible ((int) activePage == (int) i + 1);

    if (activePage != Page::Main)
    {
        if (aboutOverlay != nullptr)
            aboutOverlay->setVisible (false);
        aboutButton.toFront (true);
    }

    repaint();
}

//==============================================================================
void QuorindHalvoAudioProcessorEditor::updatePerformanceSegmentButtons()
{
    // Button i stands for mode i, in performanceButtons() order from Full (0) to Ultra Saver (3).
    // dontSendNotification keeps this display update from reaching the buttons' listeners.
    const int mode = readPerformanceMode (processorRef.parameterState);
    auto buttons = performanceButtons();
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const bool selected = (int) i == mode;
        buttons[i]->setToggleState (selected, juce::dontSendNotification);
        buttons[i]->setAlpha (selected ? selectedModeAlpha : unselectedModeAlpha);
    }
}

void QuorindHalvoAudioProcessorEditor::updatePerformanceRestrictedGui()
{
    const int mode = readPerformanceMode (processorRef.parameterState);
    // With mode 2 (CPU Saver), Attack, Decay, Sustain, Ensemble and Reverb are disabled at alpha
    // 0.3, while Release stays enabled at full alpha. Mode 3 also drops Release to 0.68. Knobs
    // marked none are never touched here.
    const bool saverMode = mode >= 2;

    // Enabling and dimming repaint a control only when they change it, so a tick that finds
    // the mode unchanged draws nothing.
    for (size_t i = 0; i < mainSurfaceKnobs.size(); ++i)
    {
        auto& knob = smallKnobs[i];
        switch (mainSurfaceKnobs[i].restriction)
        {
            case KnobRestriction::none:
                break;
            case KnobRestriction::saverModes:
                knob.setEnabled (! saverMode);
                knob.setAlpha (saverMode ? disabledAlpha : 1.0f);
                break;
            case KnobRestriction::dimmedInUltra:
                knob.setEnabled (true);
                knob.setAlpha (mode == 3 ? reducedAlpha : 1.0f);
                break;
        }
    }

    // Keeps the switches enabled, opaque and in front after every pass.
    bringEffectSwitchesToFront();
}

void QuorindHalvoAudioProcessorEditor::timerCallback()
{
    // The mode is read afresh on each tick, so a change made outside the editor, such as host
    // automation, shows within about 50 ms.
    updatePerformanceSegmentButtons();
    updatePerformanceRestrictedGui();
    presetBar.followStateRestores();

    if (activePage != Page::Main)
        return;

    // Nothing modulates the macros, so every widget's modulation display is held at 0.
    constexpr float target = 0.0f;
    // Repaints a widget only when its display value is 0.0005 or more away from 0, so once every
    // value sits at 0 the ticks draw nothing.
    auto hold = [target] (auto& widget)
    {
        if (std::abs (widget.modulationDisplayValue - target) >= 0.0005f)
        {
            widget.modulationDisplayValue = target;
            widget.repaint();
        }
    };
    hold (exciterOrb);
    hold (stringOrb);
    for (auto& knob : smallKnobs)
        hold (knob);
}

//==============================================================================
juce::String QuorindHalvoAudioProcessorEditor::outputLevelText (float value)
{
    // Maps 0..1 onto -24..+9 dB. For example, 0.5 gives 16.5 - 24 = -7.5, shown as "-7.5 dB", and
    // 1 gives "9.0 dB".
    const float decibels = value * 33.0f - 24.0f;
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", (double) decibels);
    juce::String shown (text);
    // The snapped default (0.727) gives -0.009 dB: a level that rounds to zero shows no sign.
    if (shown == "-0.0")
        shown = "0.0";
    return shown + " dB";
}

void QuorindHalvoAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Everything but the output knob depends only on the window's size and the layout, so it
    // is drawn once per size into an image; the selector's animation repaints its region 30
    // times a second, and the large gradients under it would otherwise be filled each time.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // presetBarTop follows the subtitle's bottom because paintMainSurface places the preset-bar
    // panel from it; a change to any field redraws the image.
    const BackdropKey key { getWidth(), getHeight(), subtitleLabel.getBottom(), pixelScale, activePage };
    if (backdrop.isNull() || ! (key == backdropKey))
    {
        backdropKey = key;
        // The image is sized in physical pixels, so a 1180 x 720 window at pixel scale 2 gets 2360
        // x 1440. jmax keeps a zero-size window from asking for an empty image. RGB without alpha
        // suffices because paintBackdrop fills every pixel opaquely first.
        backdrop = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) getWidth() * pixelScale)),
                                juce::jmax (1, juce::roundToInt ((float) getHeight() * pixelScale)), false, juce::SoftwareImageType());
        juce::Graphics backdropGraphics (backdrop);
        // Scaling by the pixel scale lets paintBackdrop draw in logical coordinates into the
        // physical-resolution image.
        backdropGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        paintBackdrop (backdropGraphics);
    }

    // At pixel scale 1 the image maps one to one onto the window. Otherwise the whole image is
    // drawn scaled by 1 / pixelScale, so it lands at logical size.
    if (pixelScale == 1.0f)
    {
        // Only the part under the clip: the renderer would otherwise trace the whole window's
        // outline to intersect it with the selector's small animated area 30 times a second.
        const auto needed = g.getClipBounds().getIntersection (backdrop.getBounds());
        if (! needed.isEmpty())
            g.drawImageAt (backdrop.getClippedImage (needed), needed.getX(), needed.getY());
    }
    else
        g.drawImageTransformed (backdrop, juce::AffineTransform::scale (1.0f / pixelScale));

    if (activePage != Page::Main)
        return;

    // The saved state drops the design transform again when paint returns.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (designTransformFor (getWidth(), getHeight()));
    // The output knob stays out of the cached image because it follows the slider's value.
    paintOutputKnob (g);
}

void QuorindHalvoAudioProcessorEditor::paintBackdrop (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // The opaque fill sets every pixel of the RGB image. The near-identical gradient is then laid
    // over the whole window, margins included.
    g.fillAll (juce::Colour (0xff120d0a));

    juce::ColourGradient background (juce::Colour (0xff140f0c), 0.0f, 0.0f, juce::Colour (0xff15100c), width, height, false);
    background.addColour (0.5, juce::Colour (0xff130e0b));
    g.setGradientFill (background);
    g.fillRect (0.0f, 0.0f, width, height);

    if (activePage != Page::Main)
        return;

    // Only the frame and panel are drawn in design coordinates; the background above covers the
    // full window.
    g.addTransform (designTransformFor (getWidth(), getHeight()));
    paintMainSurface (g);
}

void QuorindHalvoAudioProcessorEditor::paintMainSurface (juce::Graphics& g)
{
    // The outline is rebuilt on each call, but this runs only when the cached backdrop is redrawn.
    const auto frame = mainFramePath();

    g.setColour (juce::Colour (0x57000000));
    // The same outline, shifted 7 down, serves as a drop shadow under the body.
    g.fillPath (frame, juce::AffineTransform::translation (0.0f, 7.0f));

    juce::ColourGradient body (juce::Colour (0x21ffffff), 0.0f, 10.0f, juce::Colour (0x4c000000), 0.0f, 430.0f, false);
    body.addColour (0.43, juce::Colour (0x85104949));
    g.setGradientFill (body);
    g.fillPath (frame);

    const auto stroke = [&g, &frame] (float thickness, juce::uint32 colour)
    {
        g.setColour (juce::Colour (colour));
        g.strokePath (frame, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };
    // Strokes go widest first: a dark 6-wide halo, then a thin light edge and a warm 2.8-wide line
    // over it.
    stroke (6.0f, 0x57000000);
    stroke (1.3f, 0x2effffff);
    stroke (2.8f, 0x21e29a52);

    g.setColour (juce::Colour (0x0fffffff));
    // The divider spans 24 to 1156, symmetric about 590.
    g.drawLine (24.0f, 608.0f, 1156.0f, 608.0f, 1.0f);

    const auto y0 = (float) subtitleLabel.getBottom();
    juce::ColourGradient panel (juce::Colour (0x0effffff), 177.0f, y0 + 11.0f, juce::Colour (0x94000000), 747.0f, y0 + 57.0f, false);
    panel.addColour (0.45, juce::Colour (0xf0160f0c));
    g.setGradientFill (panel);
    // The panel runs from 177 to 747, enclosing every slot from 185 to 733. The darker outline
    // drawn next sits 2 inside its edge.
    g.fillRoundedRectangle (177.0f, y0 + 11.0f, 570.0f, 46.0f, 12.0f);

    g.setColour (juce::Colour (0x5c000000));
    g.drawRoundedRectangle (179.0f, y0 + 13.0f, 566.0f, 42.0f, 10.0f, 1.0f);
    g.setColour (juce::Colour (0x26ffffff));
    g.drawRoundedRectangle (177.0f, y0 + 11.0f, 570.0f, 46.0f, 12.0f, 1.1f);

    g.setColour (juce::Colour (0x1affffff));
    // Slot outlines follow the bounds set in layOutChildren. The slot at 185, 70 wide, holds the
    // previous and next buttons (185..215 and 225..255); then come category, preset, favourite,
    // save and load. Each combo slot reaches 10 above its box, which starts at y0 + 29.
    for (auto [x, w] : { std::pair { 185.0f, 70.0f }, { 268.0f, 108.0f }, { 386.0f, 200.0f }, { 595.0f, 26.0f }, { 629.0f, 48.0f }, { 685.0f, 48.0f } })
        g.drawRoundedRectangle (x, y0 + 19.0f, w, 30.0f, 7.0f, 1.0f);

    g.setFont (editorFont (10.0f));
    g.setColour (juce::Colour (0x75ffffff));
    // The captions fill the top 11 units of the combo slots, the space above the boxes themselves.
    g.drawText ("CATEGORY", juce::Rectangle<float> (268.0f, y0 + 19.0f, 108.0f, 11.0f), juce::Justification::centredLeft, false);
    g.drawText ("PRESET", juce::Rectangle<float> (386.0f, y0 + 19.0f, 200.0f, 11.0f), juce::Justification::centredLeft, false);
}

void QuorindHalvoAudioProcessorEditor::paintOutputKnob (juce::Graphics& g)
{
    // These bounds are in design coordinates, matching the transform paint adds before calling
    // this.
    const auto bounds = outputSlider.getBounds().toFloat();
    if (bounds.isEmpty())
        return;

    // Everything below lies within the knob's square (its shadow 3 lower) and the pill and
    // texts to its right; the selector's frames repaint elsewhere 30 times a second.
    const auto drawn = outputSlider.getBounds().getUnion ({ outputSlider.getRight() + 10, outputSlider.getY() - 7, 88, 40 });
    // The extra rectangle (right + 10, y - 7, 88 x 40) covers the pill and both texts, reaching y
    // + 33, the pill's bottom. The test adds 4 units of slack and works in the current,
    // transformed coordinates.
    if (! g.clipRegionIntersects (drawn.expanded (4)))
        return;

    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth();
    const float value = (float) outputSlider.getValue();
    const auto centre = bounds.getCentre();
    // 0.42 of the 52-wide knob gives a radius of about 21.8, so the disc's shadow 3 lower still
    // ends inside the square at about y + 50.8.
    const float radius = 0.42f * w;
    const juce::Rectangle<float> disc (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);

    g.setColour (juce::Colour (0x59000000));
    g.fillEllipse (disc.translated (0.0f, 3.0f));

    juce::ColourGradient face (juce::Colour (0x38ffffff), disc.getX(), disc.getY(), juce::Colour (0xfa130d0a), disc.getRight(), disc.getBottom(), false);
    face.addColour (0.48, juce::Colour (0xeb1b130f));
    g.setGradientFill (face);
    g.fillEllipse (disc);

    g.setColour (juce::Colour (0x21ffffff));
    g.drawEllipse (widgetdrawing::reducedBy (disc, 3.0f), 1.0f);

    // The pointer sweeps 276 degrees: value 0 points at 132, value 0.5 at 270, and value 1 at 408,
    // the same direction as 48.
    const auto direction = widgetdrawing::direction (132.0f + 276.0f * value);
    g.setColour (juce::Colour (0xe0ffffff));
    // The pointer runs from 18% to 78% of the radius, leaving the centre and the rim clear.
    g.drawLine ({ centre + direction * (0.18f * radius), centre + direction * (0.78f * radius) }, 2.0f);

    const juce::Rectangle<float> pill (x + w + 10.0f, y + 11.0f, 88.0f, 22.0f);
    g.setColour (juce::Colour (0x57000000));
    g.fillRoundedRectangle (pill, 6.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe89e55), x + w + 15.0f, y + 22.0f, juce::Colour (0xffebb762), x + w + 98.0f, y + 22.0f, false));
    // The fill is 78 * value wide. At value 1 it sits 5 in from each end of the 88-wide pill, and
    // it is centred with the pill vertically at y + 22.
    g.fillRoundedRectangle (x + w + 15.0f, y + 18.0f, 78.0f * value, 8.0f, 2.0f);

    g.setColour (juce::Colour (0x1fffffff));
    g.drawRoundedRectangle (pill, 6.0f, 1.0f);

    g.setFont (editorFont (11.0f));
    g.setColour (juce::Colour (0xc7ffffff));
    g.drawText ("OUTPUT", juce::Rectangle<float> (x + w + 10.0f, y - 7.0f, 70.0f, 14.0f), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0x8affffff));
    // The level text shares the OUTPUT caption's row, right-aligned to the pill's right edge at x
    // + w + 98.
    g.drawText (outputLevelText (value), juce::Rectangle<float> (x + w + 40.0f, y - 7.0f, 58.0f, 14.0f), juce::Justification::centredRight, false);
}
