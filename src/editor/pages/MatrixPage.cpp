/*
 * Builds the Matrix page's twelve route rows, binds each row's source box, target box and depth
 * knob to that route's parameters, and lays the rows out in two panels of six. The page keeps no
 * route state of its own. Every paint reads the controls to decide whether a route is active, then
 * sets the button, the control alphas and the card colours from that. A 33 ms timer repaints while
 * the page shows, so automation and preset changes appear. A route button click goes through
 * toggleRoute, which writes the depth parameter inside a change gesture; until resized has run,
 * the row bounds are empty and no cards are drawn.
 */
#include "editor/pages/MatrixPage.h"
#include "editor/EditorFont.h"
#include "editor/pages/ModulePanel.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// Depth that a route's button writes when switching a route on; toggleRoute converts it into the
// parameter's 0..1 range before writing it.
constexpr float switchedOnDepth = 0.24f;
// A depth whose magnitude is at or below this counts as off, both for toggleRoute and for a card's
// active look: 0.0003 and -0.0004 are off, while 0.001 is on.
constexpr float silentDepth = 0.0005f;

// Accents of the left and right panels, used for their module frames and column captions.
const juce::Colour leftAccent (0xffe6ad71);
const juce::Colour rightAccent (0xffecc37c);

// Builds a route's parameter ID from its 0-based index: route 0 with "Source" gives
// "matrix1Source", and route 11 with "Amount" gives "matrix12Amount".
juce::String routeParameterId (int routeIndex, const char* suffix)
{
    return "matrix" + juce::String (routeIndex + 1) + suffix;
}

// The item texts of a choice parameter, in choice order; the route boxes list exactly these
// so that item index k stands for choice k.
juce::StringArray choicesOf (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // An ID that is missing, or that names a parameter which is not a choice, yields an empty
    // list, and the boxes then get no items.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId)))
        return choice->choices;
    return {};
}

// The box's choice index. A selected ID k above 0 gives k - 1, so ID 3 gives choice 2. With no ID
// the item index is used, which is -1 when nothing is selected, so the card treats that side of
// the route as unset.
int chosenIndex (const juce::ComboBox& box)
{
    return box.getSelectedId() > 0 ? box.getSelectedId() - 1 : box.getSelectedItemIndex();
}

// Writes the SLOT, SOURCE, TARGET and DEPTH captions 32 px below the panel's 12 px inset. That
// puts them between the module header and the first route row, which layoutRouteRows starts 52 px
// down.
void drawColumnHeadings (juce::Graphics& g, juce::Rectangle<int> panel, juce::Colour colour)
{
    const int cw = std::max (0, panel.getWidth() - 28);
    const int hh = std::max (0, panel.getHeight() - 24);
    const int top = std::min (hh, 32);
    const int lh = std::min (hh - top, 16);
    const int y = panel.getY() + 12 + top;
    const int x0 = panel.getX() + 14;

    // Widths are handed out left to right, each capped by what is still free, so slot, depth and
    // gap never exceed the panel. For a panel 400 px wide: cw 372, slot 58, depth 78, gap 10, ca
    // 226, source 107, gap 12, target 107.
    const int slotW = std::min (cw, 58);
    const int kw = std::min (cw - slotW, 78);
    const int g1 = std::min (cw - slotW - kw, 10);
    const int ca = cw - slotW - kw - g1;
    const int sw = std::min (ca, (ca - 12) / 2);
    const int g2 = std::min (ca - sw, 12);
    const int tw = ca - sw - g2;

    g.setFont (editorFont (8.8f));
    g.setColour (colour.withAlpha ((juce::uint8) 0xad));
    g.drawFittedText ("SLOT", x0, y, slotW, lh, juce::Justification::centredLeft, 1);
    g.drawFittedText ("SOURCE", x0 + slotW, y, sw, lh, juce::Justification::centredLeft, 1);
    g.drawFittedText ("TARGET", x0 + slotW + sw + g2, y, tw, lh, juce::Justification::centredLeft, 1);
    g.drawFittedText ("DEPTH", x0 + cw - kw, y, kw, lh, juce::Justification::centred, 1);
}
} // namespace

MatrixPage::MatrixPage (QuorindHalvoAudioProcessor& p)
    : processor (p), binding (p.parameterState)
{
    setOpaque (false);

    // All twelve rows take their item lists from route 1's source and target parameters. Every
    // route's choices must therefore come in the same order for item index k to mean choice k.
    const auto sourceNames = choicesOf (processor.parameterState, routeParameterId (0, "Source"));
    const auto targetLabels = choicesOf (processor.parameterState, routeParameterId (0, "Target"));

    // Each row is built, configured and added first; its button calls toggleRoute with the row's
    // index captured by value.
    for (int i = 0; i < MatrixRouteRow::numRoutes; ++i)
    {
        routeRows[(size_t) i] = std::make_unique<MatrixRouteRow> (i);
        auto& row = *routeRows[(size_t) i];

        configurePageComboBox (row.sourceBox, sourceNames);
        configurePageComboBox (row.targetBox, targetLabels);

        addAndMakeVisible (row.routeButton);
        addAndMakeVisible (row.sourceBox);
        addAndMakeVisible (row.targetBox);
        addAndMakeVisible (row.amountKnob);

        row.routeButton.onClick = [this, i] { toggleRoute (i); };
    }

    // Each row's three controls are tied to that route's Source, Target and Amount parameters; by
    // this point the boxes already hold their items.
    for (int i = 0; i < MatrixRouteRow::numRoutes; ++i)
    {
        auto& row = *routeRows[(size_t) i];
        binding.bindComboBox (routeParameterId (i, "Source"), row.sourceBox);
        binding.bindComboBox (routeParameterId (i, "Target"), row.targetBox);
        binding.bindKnob (routeParameterId (i, "Amount"), row.amountKnob);
    }

    // Gives about 30 repaints a second while the page shows; see timerCallback.
    startTimer (33);
}

MatrixPage::~MatrixPage()
{
    // The timer stops first so no further repaint is queued during teardown, and the bindings are
    // released while the rows they point at still exist.
    stopTimer();
    binding.release();

    // The rows' controls drop their look-and-feel pointers before the rows are destroyed.
    for (auto& row : routeRows)
    {
        row->routeButton.setLookAndFeel (nullptr);
        row->sourceBox.setLookAndFeel (nullptr);
        row->targetBox.setLookAndFeel (nullptr);
    }
}

// Switches a complete route's depth between off and on. A route with no source or no target is
// left as it is.
void MatrixPage::toggleRoute (int routeIndex)
{
    auto& state = processor.parameterState;
    const auto* amountValue = state.getRawParameterValue (routeParameterId (routeIndex, "Amount"));
    auto* amount = state.getParameter (routeParameterId (routeIndex, "Amount"));
    auto* source = state.getParameter (routeParameterId (routeIndex, "Source"));
    auto* target = state.getParameter (routeParameterId (routeIndex, "Target"));

    // If any of the four parameters is missing, the click does nothing.
    if (amountValue == nullptr || amount == nullptr || source == nullptr || target == nullptr)
        return;

    // A route without a source or a target has nothing to switch.
    if (juce::roundToInt (source->convertFrom0to1 (source->getValue())) < 1
        || juce::roundToInt (target->convertFrom0to1 (target->getValue())) < 1)
        return;

    // A route counts as on when its depth magnitude exceeds silentDepth. So a depth of -0.3 is set
    // to 0, while 0 or 0.0003 becomes 0.24; switching on always writes the positive depth.
    const float newDepth = std::abs (amountValue->load()) > silentDepth ? 0.0f : switchedOnDepth;

    // The change gesture brackets the single write so a host sees one edit; the depth is converted
    // to the parameter's 0..1 range first.
    amount->beginChangeGesture();
    amount->setValueNotifyingHost (amount->convertTo0to1 (newDepth));
    amount->endChangeGesture();

    // The button is set at once without notification, so its onClick does not fire again. The next
    // paint derives the same state from the controls.
    routeRows[(size_t) routeIndex]->routeButton.setToggleState (newDepth > silentDepth, juce::dontSendNotification);
    repaint();
}

// Splits the page, inside an 18 px margin, into two panels with a 10 px gap. For a width of 836, w
// is 800, each panel is 395 wide and the right one starts at x 423. Routes 1 - 6 go left and 7 -
// 12 go right. The backdrop is invalidated first because the frames it draws move with the layout.
void MatrixPage::resized()
{
    backdrop.invalidate();
    const int w = std::max (0, getWidth() - 36);
    const int h = std::max (0, getHeight() - 36);
    const int lw = std::min (w, (w - 10) / 2);
    const int gap = std::min (w - lw, 10);

    leftPanelArea = { 18, 18, lw, h };
    rightPanelArea = { 18 + lw + gap, 18, w - lw - gap, h };

    layoutRouteRows (leftPanelArea, 0);
    layoutRouteRows (rightPanelArea, MatrixRouteRow::numRoutes / 2);
}

// Places six rows below a 52 px header, sharing the remaining height in equal parts with 6 px
// gaps. For a panel 395 x 500: cw 367, ch 424 and rowHeight 65, so six rows plus five gaps use 420
// px.
void MatrixPage::layoutRouteRows (juce::Rectangle<int> panel, int firstRouteIndex)
{
    const int cw = std::max (0, panel.getWidth() - 28);
    const int hh = std::max (0, panel.getHeight() - 24);
    const int head = std::min (hh, 52);
    const int ch = hh - head;
    const int x0 = panel.getX() + 14;
    int y = panel.getY() + 12 + head;

    // Six rows with five gaps of 6.
    const int rowHeight = (ch - 30) / 6;
    // remaining caps each row and gap, so on a short panel the last rows shrink to zero height
    // instead of running past the panel.
    int remaining = ch;

    for (int j = 0; j < MatrixRouteRow::numRoutes / 2; ++j)
    {
        auto& row = *routeRows[(size_t) (firstRouteIndex + j)];
        const int rh = std::min (remaining, rowHeight);
        row.bounds = { x0, y, cw, rh };

        // Each row has a 12 px inset left and right. Across it run a 48 px button column, a gap,
        // source, a gap, target, a gap and a 78 px depth column. With cw 367: iw 343, rest 295, ca
        // 197, source 92, target 93.
        const int iw = std::max (0, cw - 24);
        const int ih = std::max (0, rh - 16);
        const int bw = std::min (iw, 48);
        row.routeButton.setBounds (x0 + 13, y + 8, std::max (0, bw - 2), std::min (ih, 24));

        const int rest = iw - bw;
        const int g1 = std::min (rest, 10);
        const int kw = std::min (rest - g1, 78);
        const int g2 = std::min (rest - g1 - kw, 10);
        const int ca = rest - g1 - kw - g2;
        const int sw = std::min (ca, (ca - 12) / 2);
        const int g3 = std::min (ca - sw, 12);

        // The boxes sit a fixed 26 px below the row top with a fixed height of 28, whatever the
        // row height.
        row.sourceBox.setBounds (x0 + 12 + bw + g1, y + 26, sw, 28);
        row.targetBox.setBounds (x0 + 12 + bw + g1 + sw + g3, y + 26, ca - sw - g3, 28);
        // The knob keeps a fixed 74 x 58 size, centred in the depth column and in the row's inner
        // height; the offsets go negative when the column or row is smaller than the knob.
        row.amountKnob.setBounds (x0 + 12 + iw - kw + (kw - 74) / 2, y + 8 + (ih - 58) / 2, 74, 58);

        // The gap after a row shrinks when little height is left, so y and remaining stay within
        // the panel.
        const int gap = std::min (remaining - rh, 6);
        y += rh + gap;
        remaining -= rh + gap;
    }
}

// The frames and captions go through the backdrop, which resized invalidates on every layout.
// Route cards are drawn directly on every paint because their look follows the live control
// values.
void MatrixPage::paint (juce::Graphics& g)
{
    backdrop.paint (g, getLocalBounds(), [this] (juce::Graphics& layer) { drawBackdrop (layer); });

    for (int i = 0; i < MatrixRouteRow::numRoutes; ++i)
        drawRouteCard (g, *routeRows[(size_t) i], i);
}

void MatrixPage::drawBackdrop (juce::Graphics& g) const
{
    g.fillAll (juce::Colour (0x14000000));

    drawModule (g, leftPanelArea, "MATRIX ROUTES 1 - 6", "SOURCE / TARGET / DEPTH", leftAccent);
    drawModule (g, rightPanelArea, "MATRIX ROUTES 7 - 12", "SOURCE / TARGET / DEPTH", rightAccent);
    drawColumnHeadings (g, leftPanelArea, leftAccent);
    drawColumnHeadings (g, rightPanelArea, rightAccent);
}

void MatrixPage::drawRouteCard (juce::Graphics& g, MatrixRouteRow& row, int routeIndex)
{
    // The controls are the truth: a route switched by automation or a preset shows here and
    // the button's state follows on the next paint.
    const bool active = chosenIndex (row.sourceBox) >= 1 && chosenIndex (row.targetBox) >= 1
                        && std::abs ((float) row.amountKnob.slider.getValue()) > silentDepth;

    row.routeButton.setToggleState (active, juce::dontSendNotification);
    // An inactive route dims its boxes and knob to 38% and its button to 58%, and its card swaps
    // the accent tint for faint white.
    const float controlAlpha = active ? 1.0f : 0.38f;
    row.sourceBox.setAlpha (controlAlpha);
    row.targetBox.setAlpha (controlAlpha);
    row.amountKnob.setAlpha (controlAlpha);
    row.routeButton.setAlpha (active ? 1.0f : 0.58f);

    const auto& b = row.bounds;
    // Rows that are not laid out yet, or are squeezed to nothing, get no card, though their
    // controls are still dimmed above.
    if (b.getWidth() <= 0 || b.getHeight() <= 0)
        return;

    // The card is moved half a pixel in and made a pixel smaller so its 1 px outline falls on
    // whole pixels.
    const juce::Rectangle<float> r ((float) b.getX() + 0.5f, (float) b.getY() + 0.5f,
                                    (float) std::max (0, b.getWidth() - 1), (float) std::max (0, b.getHeight() - 1));

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (active ? 0x47 : 0x57)));
    // A shadow 1.5 px below the card, slightly darker for inactive routes.
    g.fillRoundedRectangle (r.translated (0.0f, 1.5f), 9.0f);

    juce::ColourGradient body (active ? row.accent.withAlpha ((juce::uint8) 0x21) : juce::Colours::white.withAlpha ((juce::uint8) 0x03),
                               r.getX(), r.getY(),
                               juce::Colour (active ? 0xc7130e0au : 0xe0110c09u), r.getRight(), r.getBottom(), false);
    body.addColour (0.52, juce::Colour (active ? 0xc216120du : 0x5716120du));
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, 9.0f);

    g.setColour (active ? row.accent.withAlpha ((juce::uint8) 0x4c) : juce::Colours::white.withAlpha ((juce::uint8) 0x0b));
    g.drawRoundedRectangle (r.reduced (0.5f), 9.0f, 1.0f);

    g.setColour (active ? row.accent.withAlpha ((juce::uint8) 0xdb) : juce::Colours::white.withAlpha ((juce::uint8) 0x12));
    // A 3 px accent bar down the card's left edge, 8 px short of the top and bottom.
    g.fillRoundedRectangle (r.getX(), r.getY() + 8.0f, 3.0f, std::max (0.0f, r.getHeight() - 16.0f), 1.5f);

    const int iw = std::max (0, b.getWidth() - 24);
    const int ih = std::max (0, b.getHeight() - 16);
    // The ROUTE caption fills the button column below a 25 px band where the button sits.
    const int buttonHeight = std::min (ih, 25);
    g.setFont (editorFont (8.8f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (active ? 0x6b : 0x38)));
    g.drawFittedText ("ROUTE " + juce::String (routeIndex + 1), b.getX() + 12, b.getY() + 8 + buttonHeight,
                      std::min (iw, 48), ih - buttonHeight, juce::Justification::centred, 1);
}

void MatrixPage::timerCallback()
{
    // Repaints only while the page is on screen. Each repaint rereads the controls, which is how
    // route changes from automation or presets reach the cards and buttons.
    if (isShowing())
        repaint();
}
