// The status and result lines drawn over the scene with bitmap-font lists.
#ifndef QUARBLE_OVERLAY_TEXT_H
#define QUARBLE_OVERLAY_TEXT_H

const int kFontListBase = 1000;

// Makes the 256 font lists, once, with the context current.
void MakeFontLists();

// Draws the status lines, else the result lines of overlayMode, else nothing.
void DrawOverlayText(float frustumHalfWidth, float frustumHalfHeight);

#endif
