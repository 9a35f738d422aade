#pragma once
// Settings of the data step that the DATA directives fill: the radiation
// switches and the wavelengths. Only the words read so far by the structure
// store are here, with the defaults the directive reader sets before it
// reads a project's directives.

// Wavelengths of the radiation (Angstrom). count is 0 for one wavelength and
// 2 when the wavelength directive gives lambda1, lambda2 and the intensity
// ratio of lambda2.
struct Wavecount {
    int count = 0;
    double lambda1 = 0.0;
    double lambda2 = 0.0;
    double ratio = 0.0;
};
inline Wavecount wavecount;

struct Datasettings {
    int neutron = 0;  // 0 X-rays, 1 neutrons (the "neutron" directive)
    int sfacfile = 1; // scattering-factor file flag: -1 takes every phase's factors from it
};
inline Datasettings datasettings;
