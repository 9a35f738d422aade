#pragma once
// The user's scattering-factor file ("scafact.dat", DATA directive outf):
// its "sfac" records (symbol a1 b1 a2 b2 a3 b3 a4 b4 c, for
// f(s2) = sum a(i) exp(-b(i) s2) + c) and "anom" records (symbol f' f''
// mu/rho) replace the values of every element of a phase in list 3.

#include <array>
#include <string>
#include <vector>

// The scattering data of one element of the phase being handled.
struct SfacEntry {
    std::string symbol;          // two characters, lower case
    std::array<double, 5> a{};   // a(1..4)
    std::array<double, 5> b{};   // b(1..4)
    double c = 0;                // constant (the scattering length with neutrons)
    double fp = 0, fpp = 0;      // f', f''
    double mu = 0;               // mass absorption coefficient mu/rho
    bool anom = false;           // an anom record gave f', f'' and mu/rho
};

// The element table of the phase in phasesfac, entries 1..n.
extern std::vector<SfacEntry> sfactab;

// Replaces the scattering data of every element of phase p in the stored
// list 3. status: -1 after one reported error (list 3 then unchanged).
void phasesfac(int p, int& status);

// Reads the file for element i of sfactab (opening it for i = 1, closing
// it after the last element). status: 0, or -1 after one reported error.
void rdsfac(int i, int& status);
