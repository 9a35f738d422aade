#pragma once
// Checks of the new values of a solution, phase by phase: the cell must stay
// within its allowed variation, the peak width and shape inside their bands
// at every reflection (a phase above 0.1 weight fraction tolerates 1 per cent
// of its reflections out of range, weak ones only), B, Scale and occupancies
// in range, and atoms sharing a site follow each other. A failing parameter
// goes back to its previous value and is blocked: its refine flag is cleared
// in every cycle slot in use. Also the resets of shape and width parameters
// after the user's corrections.

// Runs every check for every phase in the order of the cycle (after the
// solution of the slot's normal equations).
void shiftchecks(int slot);

void cellshift(int p);
void cellcheck(int slot, int p, int& result);
void scalecheck(int slot, int p);
void fwhmcheck(int slot, int p, int& result);
void mixpviicheck(int slot, int p, int& result);
void mixpvcheck(int slot, int p, int& result);
void anifwhmcheck(int p);
void anibetacheck(int p);
void bcheck(int p);
void occcheck(int slot, int p);

// Resets with the current values: the shape parameters when the shape leaves
// its band at some reflection, the widths when the FWHM does.
void fwhmcaglioti(int p);
void fwhmrange(int p);

// Clears the refine flag of the place in every cycle slot in use.
void blockplace(int p, int place);
