#pragma once
// The dialog "Restrictions on Phase Dependent Parameters": per phase the
// bounds of the FWHM and of the mixing parameter and the largest allowed
// change of each cell parameter in per cent (phasesets.fwhmmin, fwhmmax,
// mixmin, mixmax, cellvar[p][1..6]). The texts of every phase are kept
// while the user switches phases; "OK" stores, for all phases at once, the
// texts that were changed (an untouched value stays as it was, bit for
// bit); a changed text that is not one number is refused with a warning.
// Bounds are not checked against each other.

#include <string>
#include <vector>

// (x, y) the top-left corner; status the control that closed it: 19 "OK",
// 20 "Cancel".
void restrictdlg(int x, int y, int& status);

// The ten opening texts of phase p (20 characters each, left-justified):
// F8.5 for the four bounds, F9.2 for the six variations.
std::vector<std::string> restricttexts(int p);
