// Lists 13 and 33: the phase-dependent refinement data, a global part with
// the background model and the global parameters followed by one block per
// phase.

#include "records/runwords.hpp"
#include "store/patlists.hpp"

#include "records/phasenames.hpp"
#include "platform/recio.hpp"
#include "records/background.hpp"
#include "records/params.hpp"
#include "records/results.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int kFirstCoef = 13; // global word 6: the word before the first coefficient

int globallength(int nb) { return kFirstCoef + nb + 4; }

std::array<int, kMaxPhases + 2>& offsets(listtype k) { return k == 13 ? phparoffsets.list13 : phparoffsets.list33; }

// Block words and their storage, one table for both directions. Reals go
// through fr, integers through fi, and the phase file name through fname.
template <class FR, class FI, class FN>
void blockwords(int p, FR&& fr, FI&& fi, FN&& fname)
{
    fr(1, wfraction[p]);
    fi(2, phasesets.profiletype[p]);
    for (int j = 1; j <= 44; ++j) fr(2 + j, phasesets.phrecord[p][j]);
    for (int j = 1; j <= 6; ++j) fi(46 + j, anisoflags.sw[p][j]);
    fi(53, phasesets.npoplanes[p]);
    static constexpr int kPo[3] = {poval::po1, poval::po2, poval::po3};
    for (int d = 1; d <= 3; ++d) {
        const int w = 54 + 4 * (d - 1);
        for (int j = 1; j <= 3; ++j) fr(w + j - 1, phasesets.poplane[p][d][j]);
        fr(w + 3, phasesets.po[p][kPo[d - 1]]);
    }
    fr(66, phasesets.po[p][poval::f02]);
    fr(67, phasesets.po[p][poval::f03]);
    fname(phasefiles.name[p]);
    fr(69, phabsorb.mu[p]);
    fr(70, phabsorb.radius[p]);
    fr(71, phasesets.fwhmmin[p]);
    fr(72, phasesets.fwhmmax[p]);
    fr(73, phasesets.mixmin[p]);
    fr(74, phasesets.mixmax[p]);
    for (int j = 1; j <= 6; ++j) fr(74 + j, phasesets.cellvar[p][j]);
}

void putblock(int b, int p)
{
    blockwords(
        p, [&](int w, double& v) { store.setreal(b + w - 1, static_cast<float>(v)); },
        [&](int w, int& v) { store.setint(b + w - 1, v); },
        [&](std::string& name) {
            std::string s = name;
            s.resize(80, ' ');
            for (int i = 0; i < 20; ++i) store.setint(b + 80 + i, recio::pack4(s.substr(4 * i, 4)));
        });
    store.setreal(b + 67, static_cast<float>(phasesets.intmodel[p]));
}

void getblock(int b, int p)
{
    blockwords(
        p, [&](int w, double& v) { v = store.real(b + w - 1); },
        [&](int w, int& v) { v = store.integer(b + w - 1); },
        [&](std::string& name) {
            name.clear();
            for (int i = 0; i < 20; ++i) name += recio::unpack4(store.integer(b + 80 + i));
        });
    phasesets.intmodel[p] = static_cast<int>(std::lround(store.real(b + 67)));
}

// The list at store index h, `length` words long: checks the global part
// and returns its length. A damaged file ends the run.
int checkglobal(int h, int length)
{
    const int first = store.integer(h + 5), nphase = store.integer(h + 6), nb = store.integer(h + 8);
    if (first != kFirstCoef || nphase < 0 || nphase > kMaxPhases || nb < 0 || nb > kMaxBkgTerms ||
        length < globallength(nb))
        bsfcorrupt();
    return globallength(nb);
}

// Store index of the block at offset off, after checking that it lies
// inside the list.
int blockat(int h, int g, int length, int off)
{
    if (off < 0 || off > length || g + off + kPhBlockLen > length) bsfcorrupt();
    return h + g + off;
}

// Loads list k whole at the store's top index; returns its length.
int loadwhole(listtype k)
{
    int count = 0, first = -1, last = 0, hdrlen = 0, length = 0;
    listinfo(k, count, first, last, hdrlen, length);
    int lfirst = 0, llast = 0;
    loadlist(k, count, lfirst, llast);
    return length;
}

void writephpar(listtype k, int p)
{
    if (p < 1 || p > kMaxPhases) recio::stopwith(" OVERFLOW in wrphpar");
    store.top = store.base;
    const int h = store.top;
    putlisthdr(k);

    int nb = bkgmode.nbkgterms;
    switch (bkgmode.code) {
    case 1: nb = bkgmode.polydegree; break;
    case 2: nb = 0; break;
    case 3: nb = bkgmode.chebdegree; break;
    default: break;
    }
    if (nb < 0 || nb > kMaxBkgTerms) recio::stopwith(" OVERFLOW in wrphpar");
    bkgmode.nbkgterms = nb;

    const int g = globallength(nb);
    storefits(k, h, g + kPhBlockLen * (kMaxPhases + 1));
    store.setint(h + 5, kFirstCoef);
    store.setint(h + 6, phasefiles.count);
    store.setint(h + 7, runflags.noauto);
    store.setint(h + 8, nb);
    store.setreal(h + 9, static_cast<float>(bkgmode.reftth));
    store.setint(h + 10, wavecount.count);
    store.setint(h + 11, bkgmode.code);
    store.setint(h + 12, runflags.restart);
    for (int i = 1; i <= nb; ++i) store.setreal(h + kFirstCoef + i - 1, static_cast<float>(globpars[i]));
    store.setreal(h + kFirstCoef + nb, static_cast<float>(globpars[globslot::zero]));
    store.setreal(h + kFirstCoef + nb + 1, static_cast<float>(globpars[globslot::abs1]));
    store.setreal(h + kFirstCoef + nb + 2, static_cast<float>(globpars[globslot::abs2]));
    store.setreal(h + kFirstCoef + nb + 3, static_cast<float>(datasettings.absorb));

    auto& offs = offsets(k);
    int off = 0;
    if (p > 1) {
        // The earlier blocks come from the stored list, read beyond the
        // space of the new one and found with its own global length.
        const int tmp = h + g + kPhBlockLen * (kMaxPhases + 1);
        store.top = tmp;
        const int length = loadwhole(k);
        const int gs = checkglobal(tmp, length);
        for (int q = 1; q < p; ++q) {
            offs[q] = off;
            off = store.integer(blockat(tmp, gs, length, off) + kPhBlockLen - 1);
        }
        if (off < 0 || gs + off > length || off > kPhBlockLen * (kMaxPhases - 1)) bsfcorrupt();
        std::memmove(store.at(h + g, off), store.at(tmp + gs, off), sizeof(std::uint32_t) * off);
        store.top = store.base;
    }
    offs[p] = off;
    const int b = h + g + off;
    putblock(b, p);
    store.setint(b + kPhBlockLen - 1, off + kPhBlockLen);
    offs[p + 1] = off + kPhBlockLen;
    storelist(k, g + off + kPhBlockLen);
    bsfflush();
}

// Loads list k whole at the store's base and records the offsets of the
// blocks of phases 1 to n, each checked to lie inside the list before anything
// is put back; gives the words before the first block. `overflow` names the
// caller when n is out of range.
int walkblocks(listtype k, int n, const char* overflow)
{
    if (n < 0 || n > kMaxPhases) recio::stopwith(overflow);
    store.top = store.base;
    const int h = store.top;
    const int length = loadwhole(k);
    const int g = checkglobal(h, length);
    auto& offs = offsets(k);
    int off = 0;
    for (int q = 1; q <= n; ++q) {
        offs[q] = off;
        off = store.integer(blockat(h, g, length, off) + kPhBlockLen - 1);
    }
    offs[n + 1] = off;
    return g;
}

void loadphpar(listtype k, int& n)
{
    const int g = walkblocks(k, n, " OVERFLOW in ldphpar");
    const int h = store.base;
    const auto& offs = offsets(k);

    const int nbw = store.integer(h + 8);
    bkgmode.reftth = store.real(h + 9);
    phasefiles.count = store.integer(h + 6);
    wavecount.count = store.integer(h + 10);
    runflags.noauto = store.integer(h + 7);
    bkgmode.code = store.integer(h + 11);
    runflags.restart = store.integer(h + 12);
    int nb = nbw;
    if (bkgmode.code == 1) bkgmode.polydegree = nb;
    if (bkgmode.code == 2) nb = 0;
    bkgmode.nbkgterms = nb;
    if (bkgmode.code == 3) bkgmode.chebdegree = nb;
    for (int i = 1; i <= nb; ++i) globpars[i] = store.real(h + kFirstCoef + i - 1);
    globpars[globslot::zero] = store.real(h + kFirstCoef + nbw);
    globpars[globslot::abs1] = store.real(h + kFirstCoef + nbw + 1);
    globpars[globslot::abs2] = store.real(h + kFirstCoef + nbw + 2);
    datasettings.absorb = static_cast<int>(std::lround(store.real(h + kFirstCoef + nbw + 3)));

    for (int q = 1; q <= n; ++q) getblock(h + g + offs[q], q);
}

void phparwalk(listtype k, int& n) { walkblocks(k, n, " OVERFLOW in phparptrs"); }

} // namespace

void wrphpar(int p) { writephpar(13, p); }
void ldphpar(int& n) { loadphpar(13, n); }
void phparptrs(int& n) { phparwalk(13, n); }
void wrphparsav(int p) { writephpar(33, p); }
void ldphparsav(int& n) { loadphpar(33, n); }
void phparptrssav(int& n) { phparwalk(33, n); }
