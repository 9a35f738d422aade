// Stand-ins for the services of the cycle whose own routines are built with
// other parts of the program (calculated pattern, intensity terms, phase
// selectors, orientation factors, flag ties). Each keeps
// the effect the cycle relies on as far as it can without its owner's
// storage; the owner's routine replaces it.
#include "engine/lsservices.hpp"

void strfactors(int, int, Array3<int>&, Array3<double>&, Array3<double>&) {}
void lpfactor(int, Array3<int>&, Array3<double>&, Array3<double>&) {}
void roughness(int, Array3<double>&, Array3<double>&) {}
void maxintens(int, Array3<int>&, Array3<double>&, Array3<double>&) {}
void selphsym(int) {}
void selphatoms(int) {}
void selphtypes(int) {}
void tieflags(int) {}
void blockparam(int) {}
void pofactors(int, Array3<int>&, Array3<double>&) {}
double storedamp(int, int) { return 0; }
void atomderivs(int, int) {}

StandinAtoms standinatoms;
double& atomvalue(int p, int a, int k) { return standinatoms.v.at(p).at(a).at(k); }
double atomsite(int, int) { return 1.0; }
