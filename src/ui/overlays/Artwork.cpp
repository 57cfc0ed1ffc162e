#include "Artwork.h"

namespace Artwork
{
namespace
{
constexpr const char* headerLogoSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400" viewBox="0 0 400 400">
<polygon points="40,60 140,60 200,250 260,60 360,60 220,350 180,350" fill="#d9d9d9"/>
<polygon points="40,60 140,60 200,250 180,350" fill="#b3b3b3"/>
<polygon points="260,60 360,60 220,350 200,250" fill="#8c8c8c"/>
<polygon points="180,350 200,250 220,350" fill="#666666"/>
</svg>)svg";

constexpr const char* velmoraMarkSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400" viewBox="0 0 400 400">
<circle cx="200" cy="200" r="180" fill="none" stroke="#5a5f6b" stroke-width="12"/>
<polyline points="60,200 90,200 110,150 130,250 150,120 170,280 190,170 210,230 230,140 250,260 270,160 290,240 310,200 340,200"
          fill="none" stroke="#6e7480" stroke-width="8" stroke-linejoin="round"/>
<polygon points="110,90 160,90 200,230 240,90 290,90 215,320 185,320" fill="#91bf16" fill-opacity="0.85"/>
</svg>)svg";

std::unique_ptr<juce::Drawable> fromSvg (const char* text)
{
    const auto xml = juce::XmlDocument::parse (text);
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
