#pragma once
// Brindley microabsorption correction: meanabsorb computes the mean
// absorption of the mixture, classifies every phase by its particle radius
// and absorption, and fills the Brindley-corrected weight fractions; print
// switch 1 writes the classification to the listing.

void meanabsorb(int print);
