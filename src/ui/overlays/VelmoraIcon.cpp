/*
 * Shows the mark at 0.3 scale, or nothing if the artwork is absent.
 */
#include "VelmoraIcon.h"

#include "Artwork.h"

VelmoraIcon::VelmoraIcon() : mark (Artwork::velmoraMark())
{
    if (mark != nullptr)
    {
        mark->setTransform (juce::AffineTransform::scale (0.3f, 0.3f));
        addAndMakeVisible (*mark);
    }
    setSize (400, 400);
}
