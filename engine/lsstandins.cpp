// Stand-ins for the services of the cycle whose own routines are built with
// other parts of the program (the Le Bail partition of one phase). Each
// keeps the effect the cycle relies on as far as it can without its owner's
// storage; the owner's routine replaces it.
#include "engine/lsservices.hpp"

void reflpvii(int, int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
void reflpvoigt(int, int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
void reflgauss(int, int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
void refllorentz(int, int, Array3<int>&, Array3<double>&, Array3<double>&, Array3<double>&, Array3<double>&) {}
