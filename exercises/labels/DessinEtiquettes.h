#pragma once
// The labels on a device: their extents in a course font with a chip's margins, and their drawing
// as framed chips (centred text and frame in the state's colour on white; the selected label on
// an opaque background in that colour with white text; the label under the cursor on mist).
#include "exercises/labels/TrackerArray.h"
#include "platform/gfx/Canvas.h"
#include "screens/fonts/Police.h"

// Extents of a copy of `police` set to the asked size in points (without screen scaling).
CTrackerArray::Mesure MesurePolice(const CPolice& police);
// Draws every label in `police` at its layout size; the canvas's colours are restored.
void DessinerEtiquettes(const CTrackerArray& labels, gfx::Canvas& dc, const CPolice& police);
