#pragma once
// Drawing helpers of the structure viewer that the plot and dialogs share.

// Flushes the graphics window: highlight colour 1 and the drawing flush.
void gupdate();
