#include "editor/QuorindButtonLookAndFeel.h"

#include "editor/EditorFont.h"
#include "editor/WidgetDrawing.h"

namespace
{
using Look = QuorindButtonLookAndFeel::Look;

const juce::Colour amber (0xffe29a52);
const juce::Colour primaryAccent (0xffe39a53);
const juce::Colour secondaryAccent (0xffebb762);

// The button's body: its bounds less 0.8 on every side; never negative in size.
juce::Rectangle<float> bodyOf (int width, int height)
{
    return { 0.8f, 0.8f, juce::jmax (0.0f, (float) width - 1.6f), juce::jmax (0.0f, (float) height - 1.6f) };
}

using widgetdrawing::reducedBy;

void ring (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness, juce::Colour colour)
{
    g.setColour (colour);
    g.drawRoundedRectangle (r, corner, thickness);
}

void fill (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (r, corner);
}

void drawTabBackground (juce::Graphics& g, juce::Rectangle<float> body, bool on, bool highlighted, bool down)
{
    if (on)
    {
        ring (g, reducedBy (body, 0.4f), 9.0f, 2.4f, juce::Colour (down ? 0x33e29a52 : 0x4ce29a52));
        ring (g, reducedBy (body, 2.2f), 7.5f, 1.4f, juce::Colour (0x1fe29a52));
    }

    const auto top = on ? juce::Colour (down ? 0x2ee29a52 : 0x42e29a52) : juce::Colour (highlighted ? 0x14ffffff : 0x0affffff);
    juce::ColourGradient face (top, body.getX(), body.getY(), juce::Colour (0x9e000000), body.getRight(), body.getBottom(), false);
    face.addColour (0.42, juce::Colour (on ? 0xf517120e : 0xe017120e));
    face.addColour (0.78, juce::Colour (0xf5130f0b));
    g.setGradientFill (face);
    g.fillRoundedRectangle (body, 9.0f);

    ring (g, reducedBy (body, 0.5f), 9.0f, 1.0f, juce::Colour (on ? 0x94e29a52 : (highlighted ? 0x3dffffff : 0x1fffffff)));

    if (on)
        fill (g, { body.getX() + 10.0f, body.getBottom() - 3.0f, juce::jmax (0.0f, body.getWidth() - 20.0f), 2.0f }, 1.0f, juce::Colour (0xebe29a52));
}

void drawIndicatorLight (juce::Graphics& g, juce::Rectangle<float> lamp, bool on)
{
    g.setColour (juce::Colour (0x7a000000));
    g.fillEllipse (lamp.expanded (3.0f));
    g.setColour (juce::Colour (on ? 0x6be29a52 : 0x29114e4e));
    g.fillEllipse (lamp.expanded (on ? 5.0f : 2.0f));
    g.setColour (juce::Colour (on ? 0xf5e29a52 : 0x80114e4e));
    g.fillEllipse (lamp);
    g.setColour (juce::Colour (on ? 0x8cffffff : 0x29ffffff));
    g.drawEllipse (lamp.reduced (0.7f), 1.0f);
}
} // namespace

QuorindButtonLookAndFeel::Look QuorindButtonLookAndFeel::lookOf (const juce::Component& button)
{
    const auto& id = button.getComponentID();
    if (id == "tab-button")
        return Look::tab;
    if (id == "primary-action")
        return Look::primary;
    if (id == "secondary-action")
        return Look::secondary;
    if (id == "effect-toggle")
        return Look::effectSwitch;
    return Look::plain;
}

juce::Rectangle<float> QuorindButtonLookAndFeel::indicatorBounds (int width, int height)
{
    const auto body = bodyOf (width, height);
    return { body.getRight() - 20.0f, body.getCentreY() - 4.0f, 8.0f, 8.0f };
}

void QuorindButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool isHighlighted, bool isDown)
{
    const auto look = lookOf (button);
    const auto body = bodyOf (button.getWidth(), button.getHeight());

    fill (g, body.translated (0.0f, 2.0f), 9.0f, juce::Colour (0x57000000));

    if (look == Look::tab)
    {
        drawTabBackground (g, body, button.getToggleState(), isHighlighted, isDown);
        return;
    }

    const bool accented = look == Look::primary || look == Look::secondary;
    const auto accent = look == Look::primary ? primaryAccent : secondaryAccent;

    if (accented)
    {
        const bool primary = look == Look::primary;
        const float strength = primary ? (isDown ? 0.24f : 0.3f) : (isDown ? 0.16f : 0.2f);
        ring (g, reducedBy (body, 1.0f), 9.0f, primary ? 3.0f : 2.2f, accent.withAlpha (strength));
        ring (g, reducedBy (body, 2.6f), 8.0f, primary ? 2.0f : 1.5f, accent.withAlpha (0.55f * strength));
        fill (g, reducedBy (body, primary ? 4.0f : 4.8f), 6.6f, accent.withAlpha (0.28f * strength));
    }

    juce::Colour top;
    if (look == Look::primary)
        top = accent.withAlpha (isDown ? 0.24f : 0.34f);
    else if (look == Look::secondary)
        top = accent.withAlpha (isDown ? 0.16f : 0.22f);
    else
        top = juce::Colour (isDown ? 0x0effffff : 0x16ffffff);

    juce::ColourGradient face (top, body.getX(), body.getY(), juce::Colour (0x94000000), body.getRight(), body.getBottom(), false);
    if (accented)
        face.addColour (0.18, accent.withAlpha ((juce::uint8) (look == Look::primary ? 0x2e : 0x1a)));
    face.addColour (0.42, juce::Colour (0xeb17100d));
    g.setGradientFill (face);
    g.fillRoundedRectangle (body, 9.0f);

    juce::Colour outline;
    if (look == Look::primary)
        outline = accent.withAlpha (isHighlighted ? 0.78f : 0.54f);
    else if (look == Look::secondary)
        outline = accent.withAlpha (isHighlighted ? 0.48f : 0.34f);
    else
        outline = juce::Colour (isHighlighted ? 0x4cffffff : 0x2effffff);
    ring (g, reducedBy (body, 0.5f), 9.0f, 1.1f, outline);
    ring (g, reducedBy (body, 2.0f), 7.0f, 1.0f, juce::Colour (0x57000000));

    if (look == Look::effectSwitch)
        drawIndicatorLight (g, indicatorBounds (button.getWidth(), button.getHeight()), button.getToggleState());
}

void QuorindButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool)
{
    const auto look = lookOf (button);
    const int w = button.getWidth(), h = juce::jmax (0, button.getHeight());
    juce::Rectangle<int> area;

    if (look == Look::tab)
    {
        const bool on = button.getToggleState();
        g.setFont (editorFont (on ? 13.4f : 12.8f));
        g.setColour (juce::Colour (on ? 0xf5e8ae72 : (isHighlighted ? 0xc7ffffff : 0x85ffffff)));
        area = { 10, 0, juce::jmax (0, w - 20), h };
    }
    else
    {
        const int margin = w < 61 ? 4 : 18;
        const int textWidth = juce::jmax (0, w - 2 * margin);
        // An effect switch leaves the right end of its text area to the indicator light.
        const int lightGap = look == Look::effectSwitch ? juce::jmin (textWidth, 18) : 0;
        area = { margin, 0, textWidth - lightGap, h };
        g.setFont (editorFont (w < 37 ? 16.0f : 13.0f));

        juce::uint32 colour = isHighlighted ? 0xebffffff : 0xc2ffffff;
        if (look == Look::primary)
            colour = isHighlighted ? 0xfaeaaf73 : 0xe6eaaf73;
        else if (look == Look::secondary)
            colour = isHighlighted ? 0xebf1c67f : 0xd1f1c67f;
        g.setColour (juce::Colour (colour));
    }

    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1);
}

QuorindButtonLookAndFeel& quorindButtonLookAndFeel()
{
    // Built on first use, after the framework's colours exist, and kept until the program ends.
    static QuorindButtonLookAndFeel instance;
    return instance;
}
