#pragma once

#include <juce_core/juce_core.h>

// What JUCE's LV2 description leaves out, added to the bundle it has just
// written: the plugin's class, so that a search for a limiter finds it;
// each parameter's unit, and TRUE PEAK as a switch; and the factory presets'
// states in a file of their own, beside the manifest that names them, as a
// host expects of presets that come with the plugin. False if a file could
// not be read or written.
bool completeLv2Bundle (const juce::File& bundle);
