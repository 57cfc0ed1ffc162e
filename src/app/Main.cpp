/*
 * Provides the program's entry point, which creates and runs the application object.
 */
#include "Velmora_1_2Application.h"

START_JUCE_APPLICATION (Velmora_1_2Application)
