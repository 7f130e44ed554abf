// The seven status lines that describe the settings over the scene.
#ifndef QUARBLE_OVERLAY_H
#define QUARBLE_OVERLAY_H

#include "state/shell.h"

const Tick kStatusShowMs = 2000;

// Describes the settings in the seven status lines and shows them for two seconds.
void UpdateStatusText();

#endif
