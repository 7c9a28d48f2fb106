#include "editor/RadialGradientEllipse.h"

#include <cmath>
#include <optional>

namespace
{
// The owner's origin on the pixel grid it is drawn to, when nothing between it and its
// top-level component scales or turns it and it sits a whole number of pixels from there.
std::optional<juce::Point<int>> pixelGridOrigin (juce::Graphics& g, const juce::Component& owner)
{
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return {};

    for (auto* c = &owner; c != nullptr; c = c->getParentComponent())
        if (! c->getTransform().isOnlyTranslation())
            return {};

    const auto origin = owner.getTopLevelComponent()->getLocalPoint (&owner, juce::Point<float>());
    const auto whole = origin.roundToInt();
    if (whole.toFloat() != origin)
        return {};
    return whole;
}
} // namespace

void RadialGradientEllipse::fill (juce::Graphics& g, const juce::Component& owner, const juce::ColourGradient& gradient,
                                  juce::Rectangle<float> ellipse)
{
    const auto origin = pixelGridOrigin (g, owner);
    if (! origin.has_value() || ! gradient.isRadial)
    {
        g.setGradientFill (gradient);
        g.fillEllipse (ellipse);
        return;
    }

    const auto box = ellipse.getSmallestIntegerContainer();
    const auto area = box.getIntersection (g.getClipBounds());
    if (area.isEmpty())
        return;

    // The renderer's arithmetic: the gradient's ends moved onto the pixel grid half a pixel
    // back, so that a pixel takes the colour at its centre; its own colour table; and for
    // each pixel the table entry at the distance from the centre, in double precision.
    auto onGrid = gradient;
    const auto toGrid = juce::AffineTransform::translation ((float) origin->x, (float) origin->y).translated (-0.5f, -0.5f);
    onGrid.point1.applyTransform (toGrid);
    onGrid.point2.applyTransform (toGrid);
    const int lastEntry = onGrid.createLookupTable (juce::AffineTransform(), table) - 1;

    const auto span = onGrid.point1 - onGrid.point2;
    const double outerSquared = span.x * span.x + span.y * span.y;
    const double entriesPerPixel = lastEntry / std::sqrt (outerSquared);
    const double centreX = onGrid.point1.x, centreY = onGrid.point1.y;

    if (colours.getWidth() != box.getWidth() || colours.getHeight() != box.getHeight())
        colours = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), false, juce::SoftwareImageType());

    {
        const juce::Image::BitmapData pixels (colours, area.getX() - box.getX(), area.getY() - box.getY(), area.getWidth(),
                                              area.getHeight(), juce::Image::BitmapData::writeOnly);
        const auto middle = ellipse.getCentre();
        const float halfWidth = ellipse.getWidth() * 0.5f, halfHeight = ellipse.getHeight() * 0.5f;
        for (int row = 0; row < area.getHeight(); ++row)
        {
            // Only the pixels the ellipse's edge can reach on this row, with a pixel to spare.
            const float across = juce::jmax (0.0f, std::abs ((float) (area.getY() + row) + 0.5f - middle.y) - 0.5f);
            const float reach = halfWidth * std::sqrt (juce::jmax (0.0f, 1.0f - (across * across) / (halfHeight * halfHeight))) + 2.0f;
            const int first = juce::jmax (0, (int) std::floor (middle.x - reach) - area.getX());
            const int end = juce::jmin (area.getWidth(), (int) std::ceil (middle.x + reach) - area.getX());

            double dy = (area.getY() + row + origin->y) - centreY;
            dy *= dy;
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (row));
            const int firstX = area.getX() + origin->x;
            for (int column = first; column < end; ++column)
            {
                double distanceSquared = (firstX + column) - centreX;
                distanceSquared *= distanceSquared;
                distanceSquared += dy;
                pixel[column] = table[distanceSquared >= outerSquared ? lastEntry : juce::roundToInt (std::sqrt (distanceSquared) * entriesPerPixel)];
            }
        }
    }

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path shape;
    shape.addEllipse (ellipse);
    if (outline.clipTo (g, 0, shape))
    {
        g.setColour (juce::Colours::black);
        g.drawImageAt (colours, box.getX(), box.getY());
    }
}
