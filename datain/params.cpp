// Parameter files of the phases, the preload of an earlier run's list 13 and
// the rewrite of the closing words of a phase's list 3.

#include "datain/params.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/text.hpp"
#include "records/datasettings.hpp"
#include "records/pattern.hpp"
#include "records/phasenames.hpp"
#include "datain/list3words.hpp"
#include "platform/recio.hpp"
#include "records/params.hpp"
#include "records/workstore.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"

#include <array>
#include <string>
#include <string_view>

namespace {

// Builds the starting values of each phase in layers: rdparams first lets preloadphpar copy in
// stored values, then the lines of the phase's parameter file override them. Around the parsing of
// each file, contclosing fetches the closing words of the phase's list 3 block and putcontclosing
// writes them back with the radius now in force. The list access goes through loadatbase and
// contblock, which reuse the store from its base, so a caller must have nothing there that it
// still needs. The first error ends rdparams, with the phases before it already processed.
constexpr int kList3 = 3;
constexpr int kList13 = 13;
constexpr int kElemRecord = kL3Record;
constexpr int kElemOffset = kL3Offset;
constexpr int kPhBlock = 101;    // words of a phase block of list 13

std::string trimmed(std::string_view s)
{
    // Leading NUL characters go as well as blanks; a text of nothing else gives an empty string.
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\0')) ++b;
    return std::string(rtrim(s.substr(b)));
}

void valueline(const std::string& text, double v)
{
    listline("");
    listline(text + fmtf(v, 10, 4));
}

// The words that set a bound of a phase's width or shape parameter, matched
// on their first four or five letters (as long as the word given here).
struct Limitword {
    std::string_view word;
    // Pointer to a per-phase array of PhaseSets, so one branch of rdparams can set whichever bound
    // the word names.
    std::array<double, kMaxPhases + 1> PhaseSets::*field;
    const char* label;
};
constexpr Limitword kLimitwords[] = {
    {"mixmi", &PhaseSets::mixmin, "  Minimum Mix.Par. : "},
    {"mixma", &PhaseSets::mixmax, "  Maximum Mix.Par. : "},
    {"fwmi", &PhaseSets::fwhmmin, "  Minimum Fwhm: "},
    {"fwma", &PhaseSets::fwhmmax, "  Maximum Fwhm: "},
};

// A five-letter entry is compared with w5 and a four-letter one with w4. The mixing bounds need
// the fifth letter, since "mixmin" and "mixmax" share "mixm". Returns null when the word is no
// bound.
const Limitword* limitword(std::string_view w4, std::string_view w5)
{
    for (const Limitword& l : kLimitwords)
        if (l.word == (l.word.size() == 5 ? w5 : w4)) return &l;
    return nullptr;
}

void threeline(const std::string& text, double a, double b, double c)
{
    listline(text + fmtf(a, 10, 4) + fmtf(b, 10, 4) + fmtf(c, 10, 4));
}

} // namespace

bool loadatbase(int k, int& first, int& length)
{
    int count = 0, ffile = 0, lfile = 0, hdrlen = 0;
    listinfo(k, count, ffile, lfile, hdrlen, length);
    if (ffile == -1) return false;
    // Resetting top first makes the list land at the base, over whatever the store held there.
    store.top = store.base;
    int last = 0;
    loadlist(k, count, first, last);
    return true;
}

// Blocks vary in length, so block p is reached by walking the chain from block 1. On false, start
// and nelem hold leftovers of the walk and must not be used.
bool contblock(int first, int length, int p, int& start, int& nelem)
{
    start = first;
    for (int k = 1;; ++k) {
        // Even a block without elements reaches start + 16 (12 + 0 + 4), so nothing is read from a
        // shorter remainder.
        if (start + 16 > first + length - 1) return false;
        nelem = static_cast<int>(store.real(start + 5));
        // Index of the word holding the block's end position: with 2 elements it is start + 12 +
        // 44 + 4 = start + 60.
        const int posword = start + kL3Offset + nelem * kL3Record + 4;
        if (nelem < 0 || posword > first + length - 1) return false;
        if (k == p) return true;
        // End positions count words from the start of the list, not of the block: if block 1 ends
        // at word 61, block 2 starts at first + 61.
        start = first + store.integer(posword);
    }
}

bool contclosing(int p, double& z, double& mu, double& radius)
{
    int first = 0, length = 0, start = 0, nelem = 0;
    if (!loadatbase(kList3, first, length) || !contblock(first, length, p, start, nelem)) return false;
    // close is the index of Z itself, one past the unset word: with 2 elements the unset word is
    // start + 56, Z start + 57, the absorption coefficient start + 58 and the radius start + 59.
    const int close = start + kElemOffset + nelem * kElemRecord + 1; // the unset word
    z = store.real(close);
    mu = store.real(close + 1);
    radius = store.real(close + 2);
    return true;
}

// Loads the list afresh instead of relying on an earlier contclosing, because the store may have
// been reused since. The length stays the same, so the end positions inside the blocks remain
// valid.
bool putcontclosing(int p, double z, double mu, double radius)
{
    int first = 0, length = 0, start = 0, nelem = 0;
    if (!loadatbase(kList3, first, length) || !contblock(first, length, p, start, nelem)) return false;
    const int close = start + kElemOffset + nelem * kElemRecord + 1;
    store.setreal(close, static_cast<float>(z));
    store.setreal(close + 1, static_cast<float>(mu));
    store.setreal(close + 2, static_cast<float>(radius));
    // storelist is given only the list number and the length, so top is put back on the list's
    // first word beforehand.
    store.top = first;
    storelist(kList3, length);
    return true;
}

void preloadphpar()
{
    int first = 0, length = 0;
    if (!loadatbase(kList13, first, length)) return;
    const int nb = store.integer(first + 8);
    const int global = 13 + nb + 4; // words of the global part
    // Whole blocks only; a remainder is ignored. With nb = 6 the global part is 23 words, so a
    // length of 225 gives 202 / 101 = 2 blocks. A negative nb gives none, and each phase then gets
    // the warning.
    const int blocks = nb < 0 ? 0 : (length - global) / kPhBlock;

    // Blocks are matched by file name, not by position, so phases may be reordered or added
    // between runs. The first block with the name wins.
    for (int p = 1; p <= phasefiles.count; ++p) {
        int found = 0;
        for (int k = 1; k <= blocks && found == 0; ++k) {
            const int b = first + global + kPhBlock * (k - 1); // block word 1
            std::string name;
            // Words 81 to 100 hold the name, four characters each, hence the comparison with the
            // name padded to 80.
            for (int w = 81; w <= 100; ++w) name += recio::unpack4(static_cast<std::int32_t>(*store.at(b + w - 1)));
            if (name == padto(phasefiles.name[p], 80)) found = b;
        }
        if (found == 0) {
            msgreport(-1,
                      "Phase #" + fmti(p, 3) + " " + phasefiles.name[p] +
                          " is not in the stored refinement data; it starts from its defaults",
                      2);
            continue;
        }
        const int b = found;
        // Takes block word numbers from 1, while the integer reads below use offsets from 0:
        // store.integer(b + 1) is word 2.
        auto word = [&](int w) { return static_cast<double>(store.real(b + w - 1)); };
        wfraction[p] = word(1);
        phasesets.profiletype[p] = store.integer(b + 1);
        for (int i = 1; i <= 44; ++i) phasesets.phrecord[p][i] = word(2 + i);
        anisoflags.count[p] = 0;
        for (int i = 1; i <= 6; ++i) {
            anisoflags.sw[p][i] = store.integer(b + 46 + i - 1);
            // The count is the sum of the switches, so it equals the number switched on as long as
            // each is 0 or 1.
            anisoflags.count[p] += anisoflags.sw[p][i];
        }
        phabsorb.mu[p] = word(69);
        phabsorb.radius[p] = word(70);
        phasesets.fwhmmin[p] = word(71);
        phasesets.fwhmmax[p] = word(72);
        phasesets.mixmin[p] = word(73);
        phasesets.mixmax[p] = word(74);
        for (int i = 1; i <= 6; ++i) phasesets.cellvar[p][i] = word(74 + i);
    }
    store.top = store.base;
}

void rdparams(int& status)
{
    const int unit = unitnos.datafile;
    preloadphpar();

    for (int p = 1; p <= phasefiles.count; ++p) {
        double z = 0, mu = 0, radius = 0;
        // Fetched before parsing so that Z, and the radius if the file has no "radi" line, can be
        // written back unchanged.
        const bool hascont = contclosing(p, z, mu, radius);

        // Cleared for each phase, with or without a file: preferred orientation comes only from
        // this run's parameter file.
        phasesets.npoplanes[p] = 0;
        for (auto& plane : phasesets.poplane[p]) plane.fill(0);
        phasesets.po[p].fill(0.0);

        const std::string& file = phasefiles.param[p];
        const bool hasfile = !file.empty();
        if (hasfile) {
            const std::string fail = "Error in parameter file: ";
            int ierr = 0;
            if (opnseq(unit, file, 0, 2, 1, ierr) != 0) {
                msgreport(-1, fail + file, 1);
                status = -1;
                return;
            }
            const std::string rule = std::string(10, ' ') + std::string(42, '-');
            listline("");
            listline("");
            listline(rule);
            listline("");
            listline(std::string(10, ' ') + " Parameters file Information for phase #" + fmti(p, 4));
            listline(std::string(10, ' ') + file);
            listline("");
            listline(rule);
            listline("");

            auto& rec = phasesets.phrecord[p];
            auto& po = phasesets.po[p];
            std::string line;
            bool bad = false;
            std::string badtext;
            while (recio::readline(unit, line).ok()) {
                std::string r = trimmed(line);
                // A carriage return left by a DOS line end would otherwise stick to the last word;
                // the second trim removes blanks that stood before it.
                if (!r.empty() && r.back() == '\r') r = trimmed(r.substr(0, r.size() - 1));
                if (r.empty() || r[0] == '>') continue;
                const std::size_t sp = r.find(' ');
                std::string word = r.substr(0, sp);
                const std::string rest = sp == std::string::npos ? std::string() : trimmed(r.substr(sp));
                // Only the keyword is lowered. The rest keeps its case, so "SHAPE gauss" is
                // accepted but "shape Gauss" is an error.
                lowcase(word, static_cast<int>(word.size()));
                const std::string w4 = padto(word, 4);
                const std::string w5 = padto(word, 5);
                badtext = r;

                if (w4 == "leba") {
                    phasesets.intmodel[p] = 1;
                    continue;
                }
                // A shape line also resets starting values: pvoi sets the mixing bounds and m0,
                // gaus sets m0, lore sets m0 and the first width parameter. Lines such as "mixp"
                // or "fwhm" must therefore follow it to keep their effect.
                if (w4 == "shap") {
                    const std::string shape = padto(rest, 4);
                    if (shape == "pear") {
                        phasesets.profiletype[p] = 1;
                    } else if (shape == "gaus") {
                        phasesets.profiletype[p] = 2;
                        rec[phrec::m0] = 0;
                        listline("  Profile Shape function : Gaussian ");
                    } else if (shape == "pvoi") {
                        phasesets.profiletype[p] = 4;
                        phasesets.mixmin[p] = 0;
                        phasesets.mixmax[p] = 1.0;
                        rec[phrec::m0] = 0.5;
                        listline("  Profile Shape function : Pseudo-Voigt ");
                    } else if (shape == "lore") {
                        phasesets.profiletype[p] = 3;
                        rec[phrec::m0] = 0;
                        rec[phrec::w] = 0.1;
                        listline("  Profile Shape function : Lorentian ");
                    } else {
                        bad = true;
                        break;
                    }
                    continue;
                }

                std::array<double, kMaxNumbers> v{};
                std::array<int, kMaxNumbers> iv{};
                int n = 0, st = 0;
                std::string values = rest;
                if (!values.empty()) getnumbers(values, static_cast<int>(values.size()), v, iv, n, st);
                // Values are parsed before the keyword is looked up, so a failure here is an error
                // even on a line whose word would otherwise just end the file.
                if (st < 0) {
                    bad = true;
                    break;
                }
                const bool some = n >= 1;
                if (w4 == "fwhm" || w4 == "mixp") {
                    if (n < 1 || n > 3) {
                        bad = true;
                        break;
                    }
                    const int at = w4 == "fwhm" ? phrec::w : phrec::m0;
                    // Values not given keep what they had: "fwhm 0.1 0.02" sets the first two
                    // parameters and leaves the third, yet the listing shows all three.
                    for (int i = 0; i < n; ++i) rec[at + i] = v[i];
                    listline("");
                    threeline(w4 == "fwhm" ? "  Fwhm Parameters: " : "  Mixing Parameters: ", rec[at],
                              rec[at + 1], rec[at + 2]);
                } else if (w4 == "asym") {
                    if (!some) { bad = true; break; }
                    rec[phrec::asym] = v[0];
                    valueline("  Asimmetry Parameter: ", v[0]);
                } else if (w4 == "aran" || w4 == "bran" || w4 == "cran" || w4 == "alra" || w4 == "bera" ||
                           w4 == "gara") {
                    if (!some) { bad = true; break; }
                    // The order must match cellvar, whose entries 1 to 6 are a, b, c, alpha, beta,
                    // gamma.
                    static const std::array<const char*, 6> names{"aran", "bran", "cran", "alra", "bera", "gara"};
                    for (int i = 0; i < 6; ++i)
                        if (w4 == names[i]) phasesets.cellvar[p][i + 1] = v[0];
                } else if (const Limitword* lim = limitword(w4, w5)) {
                    if (!some) { bad = true; break; }
                    (phasesets.*(lim->field))[p] = v[0];
                    valueline(lim->label, v[0]);
                } else if (w4 == "abso") {
                    // Listed only: the data step computes the coefficient
                    // from the cell content.
                    if (n != 1) { bad = true; break; }
                    valueline("  Mass Absorption Coefficient: ", v[0]);
                } else if (w4 == "radi") {
                    if (n != 1 || v[0] <= 0) { bad = true; break; }
                    // Kept in two places: the local value goes to list 3 after parsing, phabsorb
                    // serves the current run.
                    radius = v[0];
                    phabsorb.radius[p] = v[0];
                    valueline("  Particles Radius: ", v[0]);
                } else if (w4 == "orpr" || w4 == "orp2" || w4 == "orp3") {
                    const int k = w4 == "orpr" ? 1 : w4 == "orp2" ? 2 : 3;
                    // Plane 1 takes h k l and its coefficient; planes 2 and 3 also need a
                    // fraction. "orp2 1 0 4 0.8 0.3" gives plane 1 0 4, coefficient 0.8 and
                    // fraction 0.3.
                    if (n != (k == 1 ? 4 : 5)) { bad = true; break; }
                    for (int i = 0; i < 3; ++i) phasesets.poplane[p][k][i + 1] = iv[i];
                    po[k] = v[3]; // PO-1, PO-2 or PO-3
                    if (k == 2) po[poval::f02] = v[4];
                    if (k == 3) po[poval::f03] = v[4];
                    // The last orientation line sets the count, so the lines must come in rising
                    // order; "orpr" after "orp2" would leave one plane in use.
                    phasesets.npoplanes[p] = k;
                } else {
                    break; // any other word ends the file
                }
            }
            // Closed before the error check, so the unit is free on the failing path too.
            recio::closeunit(unit);
            if (bad) {
                msgreport(-1, fail + badtext, 1);
                status = -1;
                return;
            }
            // A plane 0 0 0 leaves every orientation factor undefined.
            for (int k = 1; k <= phasesets.npoplanes[p]; ++k) {
                const auto& pl = phasesets.poplane[p][k];
                // This also catches "orp3" without "orp2", because plane 2 then still has its
                // cleared indices.
                if (pl[1] == 0 && pl[2] == 0 && pl[3] == 0) {
                    msgreport(-1, fail + file, 1);
                    status = -1;
                    return;
                }
            }

            if (phasesets.npoplanes[p] > 0) {
                listline("");
                listline("  Preferred Orientation : ");
                listline("");
                listline(std::string(10, ' ') + "  Plane        G      fraction");
                listline("");
                for (int k = 1; k <= phasesets.npoplanes[p]; ++k) {
                    const auto& pl = phasesets.poplane[p][k];
                    // Plane 1 has no fraction of its own and gets the remainder: with 0.3 and 0.1
                    // for the others it is 0.6.
                    const double frac = k == 1 ? 1 - po[poval::f02] - po[poval::f03]
                                        : k == 2 ? po[poval::f02]
                                                 : po[poval::f03];
                    listline(std::string(9, ' ') + fmti(pl[1], 3) + fmti(pl[2], 3) + fmti(pl[3], 3) +
                             fmtf(po[k], 10, 5) + fmtf(frac, 10, 5));
                }
            }
        }

        // The closing words of list 3: Z as stored, the mass absorption
        // coefficient 0 (the data step computes it) and the radius.
        if (hascont) putcontclosing(p, z, 0.0, radius);

        if (hasfile) {
            listline("");
            listline("  Cell Parameters variations allowed in %");
            listline("");
            static const std::array<const char*, 6> heads{"  a  =", "  b  =", "  c  =", "alfa =", "beta =", "gamma="};
            for (int i = 0; i < 6; ++i)
                listline(std::string(10, ' ') + heads[i] + fmtf(phasesets.cellvar[p][i + 1], 8, 2));
            listline("");
        }
    }
}
