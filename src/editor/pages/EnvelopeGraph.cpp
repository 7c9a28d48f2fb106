/*
 * Draws one envelope as an editable ADSR panel and turns pointer drags into parameter changes.
 * Each paint and each hit test rebuild a GraphGeometry from the four parameters' current values.
 * mouseDown captures that geometry and the press point and opens a change gesture on the grabbed
 * parameter; each mouseDrag and the final mouseUp then feed the pointer through
 * draggedEnvelopeValue against the captured geometry. hoverTarget and dragTarget are shared by the
 * mouse handlers and paintHandle to choose cursors and highlights. Voice markers are read from the
 * processor's telemetry snapshot at paint time.
 */
#include "editor/pages/EnvelopeGraph.h"
#include "editor/EditorFont.h"
#include "editor/pages/PagePainting.h"
#include "processor/PluginProcessor.h"

namespace
{
// The same values GraphGeometry starts with, used when a parameter ID is not found.
constexpr float fallbackAttack = 0.25f, fallbackDecay = 0.6f, fallbackSustain = 0.7f, fallbackRelease = 1.8f;

juce::Path envelopeCurve (const GraphGeometry& g)
{
    juce::Path curve;
    curve.startNewSubPath (g.start);
    curve.cubicTo (g.attackControl1, g.attackControl2, g.peak);
    curve.cubicTo (g.decayControl1, g.decayControl2, g.sustainStart);
    curve.lineTo (g.sustainEnd);
    curve.cubicTo (g.releaseControl1, g.releaseControl2, g.end);
    return curve;
}

// Index 0 reads the amp envelope, 1 and 2 the second and third; any other index reads 0, which
// leaves markers at their dimmest.
float envelopeLevel (const EnvelopeTelemetryEntry& voice, int envelopeIndex)
{
    switch (envelopeIndex)
    {
        case 0:  return voice.ampEnvelope;
        case 1:  return voice.env2;
        case 2:  return voice.env3;
        default: return 0.0f;
    }
}
} // namespace

EnvelopeGraph::EnvelopeGraph (QuorindHalvoAudioProcessor& p, const juce::String& graphTitle, juce::Colour accentColour,
                              int graphEnvelopeIndex, const char* attackId, const char* decayId, const char* sustainId,
                              const char* releaseId)
    : processor (p),
      title (graphTitle),
      accent (accentColour),
      envelopeIndex (graphEnvelopeIndex),
      values { RawParameter (p.parameterState, attackId, fallbackAttack),
               RawParameter (p.parameterState, decayId, fallbackDecay),
               RawParameter (p.parameterState, sustainId, fallbackSustain),
               RawParameter (p.parameterState, releaseId, fallbackRelease) },
      parameters { p.parameterState.getParameter (attackId), p.parameterState.getParameter (decayId),
                   p.parameterState.getParameter (sustainId), p.parameterState.getParameter (releaseId) }
{
    setOpaque (false);
    // The graph takes clicks itself; child components get none.
    setInterceptsMouseClicks (true, false);
}

EnvelopeGraph::~EnvelopeGraph()
{
    // A graph torn down in the middle of a drag must not leave the host inside a gesture.
    if (dragParameter != nullptr)
        dragParameter->endChangeGesture();
}

GraphGeometry EnvelopeGraph::createGeometry() const
{
    // Built from the parameters' live values on every call, so changes from elsewhere show on the
    // next paint and hit test.
    return makeGraphGeometry ((float) getWidth(), (float) getHeight(), values[0].get(), values[1].get(),
                              values[2].get(), values[3].get());
}

void EnvelopeGraph::mouseMove (const juce::MouseEvent& event)
{
    // While dragging, the highlight stays on the dragged stage whatever the pointer passes over.
    if (dragTarget != DragTarget::none)
        return;

    // Only a change of target updates the cursor and repaints, not every move.
    const auto target = findDragTarget (event.position, createGeometry());
    if (target != hoverTarget)
    {
        hoverTarget = target;
        updateCursorForTarget (target);
        repaint();
    }
}

void EnvelopeGraph::mouseExit (const juce::MouseEvent&)
{
    // Leaving the graph mid-drag keeps the resize cursor and highlight until the button is
    // released.
    if (dragTarget != DragTarget::none)
        return;

    hoverTarget = DragTarget::none;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void EnvelopeGraph::mouseDown (const juce::MouseEvent& event)
{
    const auto geometry = createGeometry();
    const auto target = findDragTarget (event.position, geometry);
    // hoverTarget keeps the pressed target even when the drag below is refused.
    dragTarget = hoverTarget = target;

    // DragTarget values 1 to 4 map in order onto the attack, decay, sustain and release
    // parameters, hence the − 1.
    auto* parameter = target != DragTarget::none ? parameters[(size_t) target - 1] : nullptr;
    if (parameter != nullptr)
    {
        dragParameter = parameter;
        // Kept for the whole drag: draggedEnvelopeValue measures every move against this layout
        // and the press point.
        dragStartGeometry = geometry;
        dragStartPosition = event.position;
        // Each beginChangeGesture is closed by mouseUp or, mid-drag, by the destructor.
        dragParameter->beginChangeGesture();
        updateCursorForTarget (dragTarget);
        repaint();
    }
    else
    {
        // With no parameter there is no drag, so mouseDrag and mouseUp change nothing.
        dragParameter = nullptr;
        dragTarget = DragTarget::none;
        updateCursorForTarget (target);
    }
}

void EnvelopeGraph::mouseDrag (const juce::MouseEvent& event)
{
    updateDraggedParameter (event.position);
}

void EnvelopeGraph::mouseUp (const juce::MouseEvent& event)
{
    if (dragParameter != nullptr)
    {
        // The release position is applied before the gesture closes so it belongs to the same
        // gesture.
        updateDraggedParameter (event.position);
        dragParameter->endChangeGesture();
    }

    dragParameter = nullptr;
    dragTarget = DragTarget::none;
    // Hover is recomputed against the geometry the drag produced, since the handles have moved.
    hoverTarget = findDragTarget (event.position, createGeometry());
    updateCursorForTarget (hoverTarget);
    repaint();
}

void EnvelopeGraph::updateDraggedParameter (juce::Point<float> position)
{
    const auto& plot = dragStartGeometry.plot;
    // An empty plot stops here; draggedEnvelopeValue divides by its width and height.
    if (dragParameter == nullptr || dragTarget == DragTarget::none || plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;

    // The plain values at the ends of the normalised range, so the drag is clamped to what the
    // parameter can hold.
    const float lo = dragParameter->convertFrom0to1 (0.0f);
    const float hi = dragParameter->convertFrom0to1 (1.0f);
    const float value = draggedEnvelopeValue (dragTarget, dragStartGeometry, dragStartPosition, position, lo, hi);
    // The plain result is converted back to 0..1 for the host.
    dragParameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, dragParameter->convertTo0to1 (value)));
    repaint();
}

void EnvelopeGraph::updateCursorForTarget (DragTarget target)
{
    // Sustain is a level, dragged up and down; the three times are dragged sideways.
    switch (target)
    {
        case DragTarget::none:    setMouseCursor (juce::MouseCursor::NormalCursor); break;
        case DragTarget::sustain: setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case DragTarget::attack:
        case DragTarget::decay:
        case DragTarget::release:
        default:                  setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
    }
}

void EnvelopeGraph::paint (juce::Graphics& g)
{
    const auto geometry = createGeometry();
    const auto& bounds = geometry.bounds;
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    const auto& plot = geometry.plot;
    const float px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();

    // Drop shadow: the panel's shape offset 2 px down, drawn under the panel.
    g.setColour (juce::Colour (0x61000000));
    g.fillRoundedRectangle (bounds.translated (0.0f, 2.0f), 11.0f);

    juce::ColourGradient panel (accent.withAlpha ((juce::uint8) 0x17), bounds.getX(), bounds.getY(),
                                juce::Colour (0xf7120d0a), bounds.getRight(), bounds.getBottom(), false);
    panel.addColour (0.48, juce::Colour (0xf215100c));
    g.setGradientFill (panel);
    g.fillRoundedRectangle (bounds, 11.0f);

    g.setColour (accent.withAlpha ((juce::uint8) 0x3d));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 11.0f, 1.1f);
    g.setColour (juce::Colour (0x0dffffff));
    g.drawRoundedRectangle (bounds.reduced (2.0f), 9.0f, 1.0f);

    // Faint grid: three horizontal and seven vertical lines dividing the plot into quarters and
    // eighths, rounded to whole pixels.
    g.setColour (juce::Colour (0x09ffffff));
    for (int k = 1; k <= 3; ++k)
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (px), (float) juce::roundToInt (py + ph * (float) k / 4.0f), (float) juce::roundToInt (pw), 1.0f));
    for (int k = 1; k <= 7; ++k)
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (px + pw * (float) k / 8.0f), (float) juce::roundToInt (py), 1.0f, (float) juce::roundToInt (ph)));

    g.setColour (juce::Colour (0x1affffff));
    g.drawLine (px, geometry.baseY, px + pw, geometry.baseY, 1.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x1a));
    // Stage dividers at the ends of attack, decay and the plateau.
    for (float x : { geometry.attackEndX, geometry.decayEndX, geometry.sustainEndX })
        g.drawLine (x, py, x, py + ph, 1.0f);

    const auto curve = envelopeCurve (geometry);
    // The fill closes the curve down to the baseline at both ends; the stroke uses the open curve.
    auto fill = curve;
    fill.lineTo (geometry.endX, geometry.baseY);
    fill.lineTo (geometry.startX, geometry.baseY);
    fill.closeSubPath();
    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x2e), px + pw * 0.5f, py,
                                             accent.withAlpha ((juce::uint8) 0x03), px + pw * 0.5f, py + ph, false));
    g.fillPath (fill);

    // A wide, faint stroke under a thin, bright one gives the curve a glow.
    g.setColour (accent.withAlpha ((juce::uint8) 0x29));
    g.strokePath (curve, roundStroke (7.0f));
    g.setColour (accent.withAlpha ((juce::uint8) 0xeb));
    g.strokePath (curve, roundStroke (1.8f));

    // Letters name the handle's stage: the peak ends attack, the plateau's start ends decay, its
    // end carries sustain, and the last point ends release.
    paintHandle (g, geometry.peak, "A", DragTarget::attack, py + ph);
    paintHandle (g, geometry.sustainStart, "D", DragTarget::decay, py + ph);
    paintHandle (g, geometry.sustainEnd, "S", DragTarget::sustain, py + ph);
    paintHandle (g, geometry.end, "R", DragTarget::release, py + ph);

    paintVoiceMarkers (g, geometry);

    g.setFont (editorFont (10.2f));
    g.setColour (juce::Colour (0x6bffffff));
    g.drawFittedText (title, geometry.labelArea.toNearestInt(), juce::Justification::centred, 1);
}

void EnvelopeGraph::paintHandle (juce::Graphics& g, juce::Point<float> at, const char* letter, DragTarget target,
                                 float plotBottom) const
{
    // A handle is drawn larger and brighter while hovered or dragged.
    const bool highlighted = target == hoverTarget || target == dragTarget;

    g.setColour (accent.withAlpha ((juce::uint8) (highlighted ? 0x3d : 0x24)));
    g.fillEllipse (circleAround (at, highlighted ? 22.0f : 16.0f));

    const auto dot = circleAround (at, highlighted ? 9.0f : 7.0f);
    g.setColour (accent.withAlpha ((juce::uint8) (highlighted ? 0xff : 0xeb)));
    g.fillEllipse (dot);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (highlighted ? 0xeb : 0xb2)));
    g.drawEllipse (dot.reduced (0.5f), highlighted ? 1.3f : 1.0f);

    g.setFont (editorFont (highlighted ? 10.4f : 9.8f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (highlighted ? 0xd1 : 0x85)));
    g.drawFittedText (letter, { juce::roundToInt (at.x - 12.0f), juce::roundToInt (plotBottom + 2.0f), 24, 13 },
                      juce::Justification::centred, 1);
}

void EnvelopeGraph::paintVoiceMarkers (juce::Graphics& g, const GraphGeometry& geometry) const
{
    // Taken once per paint; markers move only when the graph is repainted.
    const auto snapshot = processor.getEnvelopeTelemetrySnapshot();

    for (int i = 0; i < (int) snapshot.entries.size(); ++i)
    {
        const auto& voice = snapshot.entries[(size_t) i];
        if (! voice.active)
            continue;

        const auto at = voiceMarkerPosition (geometry, voice, i);
        // Hue steps by about 0.618 per slot, so neighbouring slots differ widely in colour; the
        // note shifts it slightly.
        const float hue = std::fmod (0.618034f * (float) i + 0.08f + 0.007f * (float) std::max (voice.note, 0), 1.0f);
        const auto colour = juce::Colour::fromHSV (hue, 0.48f, 1.0f, 1.0f);
        // Intensity is 0.42 plus 0.72 times the envelope's level, capped at 1, so a level of about
        // 0.81 or more draws at full strength.
        const float intensity = std::min (1.0f, 0.42f + 0.72f * juce::jlimit (0.0f, 1.0f, envelopeLevel (voice, envelopeIndex)));

        g.setColour (colour.withAlpha (0.12f * intensity));
        g.fillEllipse (circleAround (at, 20.0f));
        g.setColour (colour.withAlpha (0.30f * intensity));
        g.fillEllipse (circleAround (at, 11.0f));
        g.setColour (colour.withAlpha (0.98f * intensity));
        g.fillEllipse (circleAround (at, 6.0f));
        g.setColour (juce::Colours::white.withAlpha (0.76f * intensity));
        g.drawEllipse (circleAround (at, 5.2f), 0.9f);
    }
}
