#pragma once
// Colours of the windows and the plot and the palette file they come from.

// 0 when the palette file cannot be written back; set by the palette reader.
inline int palwritable = 1;
