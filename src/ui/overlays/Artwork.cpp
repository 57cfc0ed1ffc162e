/*
 * Turns SVG text built into the program into JUCE drawables. Each call parses the text again and
 * gives the caller a drawable of its own.
 */
#include "Artwork.h"

#include "VelmoraMarkSvg.h"

namespace Artwork
{
namespace
{
// Later polygons are painted over earlier ones, so the full V comes first and the darker facets
// follow.
constexpr const char* headerLogoSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400" viewBox="0 0 400 400">
<polygon points="40,60 140,60 200,250 260,60 360,60 220,350 180,350" fill="#d9d9d9"/>
<polygon points="40,60 140,60 200,250 180,350" fill="#b3b3b3"/>
<polygon points="260,60 360,60 220,350 200,250" fill="#8c8c8c"/>
<polygon points="180,350 200,250 220,350" fill="#666666"/>
</svg>)svg";

std::unique_ptr<juce::Drawable> fromSvg (const char* text)
{
    const auto xml = juce::XmlDocument::parse (text);
    // Text that isn't valid XML gives a null pointer, which callers have to expect.
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}
}

std::unique_ptr<juce::Drawable> headerLogo()
{
    return fromSvg (headerLogoSvg);
}

std::unique_ptr<juce::Drawable> velmoraMark()
{
    return fromSvg (velmoraMarkSvg);
}
}
