/*
 * Caches the page's unchanging drawing in one image at device resolution and stretches it back
 * over the component on each paint, redrawing only when its pixel size or scale differs.
 */
#include "editor/pages/PageBackdrop.h"

#include <cmath>

void PageBackdrop::paint (juce::Graphics& g, juce::Rectangle<int> localBounds, const std::function<void (juce::Graphics&)>& draw)
{
    if (localBounds.isEmpty())
        return;

    // Sizes in physical pixels, rounded up and at least 1; e.g. 100 x 60 local at scale 1.5 gives
    // a 150 x 90 image.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = std::max (1, (int) std::ceil ((float) localBounds.getWidth() * pixelScale));
    const int height = std::max (1, (int) std::ceil ((float) localBounds.getHeight() * pixelScale));

    // Otherwise the cached image is reused as is, so a layout change of unchanged size needs
    // invalidate() first.
    if (image.isNull() || image.getWidth() != width || image.getHeight() != height || scale != pixelScale)
    {
        image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        scale = pixelScale;
        juce::Graphics layer (image);
        // Scales by 150/100 in that example, so `draw` keeps working in local coordinates.
        layer.addTransform (juce::AffineTransform::scale ((float) width / (float) localBounds.getWidth(),
                                                          (float) height / (float) localBounds.getHeight()));
        draw (layer);
    }

    g.setOpacity (1.0f);
    // Scales back by 100/150 and moves to the bounds' origin, so one image pixel covers one
    // physical pixel.
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) localBounds.getWidth() / (float) width,
                                                                 (float) localBounds.getHeight() / (float) height)
                                       .translated ((float) localBounds.getX(), (float) localBounds.getY()));
}
