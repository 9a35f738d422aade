#pragma once
// The dialog "Global Parameters": the instrument zero shift, the background
// model and, while the preliminary or the Rietveld step runs, the number of
// background coefficients. It writes the stored words only on "OK".

// (x, y) the window's top-left corner; status 1 after "OK", 2 after
// "Cancel".
void globalpardlg(int x, int y, int& status);

// Coefficient limits of the background models: polynomial (also models 0
// and 4) and Chebyshev series.
inline constexpr int kMaxPolyTerms = 11;
