// Status and result text drawn over the scene with bitmap-font lists.
#ifndef QUARBLE_OVERLAY_H
#define QUARBLE_OVERLAY_H

#include "state/shell.h"

const int kFontListBase = 1000;
const Tick kStatusShowMs = 2000;

// Makes the 256 font lists, once, with the context current.
void MakeFontLists();

// Describes the settings in the seven status lines and shows them for two seconds.
void UpdateStatusText();

// Draws the status lines, else the result lines of overlayMode, else nothing.
void DrawOverlayText(float frustumHalfWidth, float frustumHalfHeight);

#endif
