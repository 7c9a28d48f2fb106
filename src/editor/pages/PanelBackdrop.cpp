/*
 * Caches a page's still layer as a software image at the device's pixel scale and copies it onto
 * each paint. The image is rebuilt only when it is invalid or when the size or scale changes, by
 * calling the supplied painter once into it. invalidate clears the image so the next draw repaints
 * it.
 */
#include "editor/pages/PanelBackdrop.h"

#include <cmath>

void PanelBackdrop::draw (juce::Graphics& g, juce::Rectangle<int> pageBounds,
                          const std::function<void (juce::Graphics&)>& paintStillLayer)
{
    if (pageBounds.isEmpty())
        return;

    // Drawn at the device's pixel scale, so a scaled editor copies it without resampling blur.
    const float scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Rounded up, so the image covers every device pixel: 1180 px at scale 1.5 gives 1770.
    const int width = (int) std::ceil ((float) pageBounds.getWidth() * scale);
    const int height = (int) std::ceil ((float) pageBounds.getHeight() * scale);

    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height || imageScale != scale)
    {
        image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        imageScale = scale;
        juce::Graphics still (image);
        still.addTransform (juce::AffineTransform::scale (scale));
        paintStillLayer (still);
    }

    // At scale 1 the image is copied as is. Otherwise it is shrunk by 1 / scale back to the page's
    // logical size and moved to its origin.
    if (scale == 1.0f)
        g.drawImageAt (image, pageBounds.getX(), pageBounds.getY());
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated ((float) pageBounds.getX(),
                                                                                             (float) pageBounds.getY()));
}
