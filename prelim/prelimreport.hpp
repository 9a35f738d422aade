#pragma once
// Listings of the preliminary fit: `prelimcycle` writes Rp and Rwp of the
// last pattern calculation as one line; `prelimreport` writes the closing
// report (background model and coefficients, zero shift, and the profile
// parameters of every phase, each with its e.s.d.).

void prelimcycle();
void prelimreport();
