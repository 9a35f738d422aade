#pragma once
// The preliminary step (project command "prelim"): first values of the
// scale of every phase, the zero shift, the profile widths and the
// background, from fits of short reference ranges of the pattern, before
// the Rietveld step refines any structure.

// status: 0 normal end; 1111 Exit at a prompt; 2 or 3 a project chosen at a
// prompt; -1 when a phase can get no reference range.
void prelimroutine(int& status);

// The stored pattern (list 12) into prelimcopy and the working pattern's
// limits; the working 2-theta and count columns are cleared.
void prelimpattern();

// Background terms of a range fit: 3 when the range spans at least 15
// degrees, else 2 when the counts at its two ends differ by at least a fifth
// of the peak height above the background level, else 1.
int rangebkgterms(double span, double countfirst, double countlast, double largest, double level);

// The FWHM upper limit of a phase for the range fits: laboratory X-ray data
// take 0.4 times the limit unless that falls below 0.1; synchrotron and
// neutron data keep it.
double prelimfwhmlimit(double limit);

// The zero shift of the step: the zero of every phase's range weighted by
// the phase's weight fraction.
double prelimzero();
