#pragma once

#include "ui/widgets/VLButton.h"

// The TRUE PEAK switch as every front end shows it: borderless, dark green
// when off, the accent green when on.
void setUpTruePeakButton (VLButton& button, VLButtonListener* listener);
