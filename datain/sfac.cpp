// Scattering factors from the user's scattering-factor file.

#include "datain/sfac.hpp"

#include "base/fileopen.hpp"
#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "base/text.hpp"
#include "records/datasettings.hpp"
#include "datain/list3words.hpp"
#include "platform/recio.hpp"
#include "store/bsfile.hpp"
#include "store/lists.hpp"

// Place 0 is a filler so that elements count from 1; rdsfac takes size() - 1 as the number of the
// last element.
std::vector<SfacEntry> sfactab(1);

namespace {

constexpr int kUnit = 33;

// Blanks and NULs are cut from the front here and rtrim deals with the end; text of nothing but
// blanks comes back empty.
std::string trimmed(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\0')) ++b;
    return std::string(rtrim(s.substr(b)));
}

// Expects trimmed text, since a leading blank would give an empty word. Only a blank separates:
// "sfac c 2.31" gives "sfac" and "c 2.31".
void splitword(const std::string& t, std::string& word, std::string& rest)
{
    const std::size_t end = t.find(' ');
    word = t.substr(0, end);
    rest = end == std::string::npos ? std::string() : trimmed(t.substr(end));
}

void sfacerror(int& status)
{
    recio::closeunit(kUnit);
    msgreport(-1, "Error in the supplied scattering factor file", 1);
    status = -1;
}

} // namespace

// Call with i rising from 1 to the last entry, symbols already filled in: the unit stays open
// between calls and is closed after the last element or on an error.
void rdsfac(int i, int& status)
{
    status = 0;
    const std::string name = instpaths.scafile.empty() ? "scafact.dat" : instpaths.scafile;
    if (i == 1) {
        int ierr = 0;
        if (opnseq(kUnit, name, 0, 2, 1, ierr) != 0) {
            msgreport(-1, " File not found, file is " + name, 1);
            status = -1;
            return;
        }
    }
    // Each element scans the whole file again, so the records may stand in any order.
    recio::rewindunit(kUnit);
    std::string line;
    if (!recio::readline(kUnit, line).ok()) { // the title
        msgreport(-1, "Element not found in the scafact file", 1);
        recio::closeunit(kUnit);
        status = -1;
        return;
    }

    SfacEntry& e = sfactab.at(static_cast<std::size_t>(i));
    const std::string own = trimmed(e.symbol);
    int found = 0;
    // The scan does not stop at a match: it has to pick up both record kinds, and a later record
    // for the same symbol overwrites an earlier one.
    while (recio::readline(kUnit, line).ok()) {
        std::string t = trimmed(line);
        if (!t.empty() && t.back() == '\r') t = trimmed(t.substr(0, t.size() - 1));
        std::string word, rest, symbol, values;
        splitword(t, word, rest);
        lowcase(word, static_cast<int>(word.size()));
        const std::string w4 = padto(word, 4);
        if (w4 != "sfac" && w4 != "anom") continue;
        splitword(rest, symbol, values);
        lowcase(symbol, static_cast<int>(symbol.size()));
        // Tested before the symbols are compared, so a malformed record of an element the phase
        // does not contain also ends the read with an error.
        if (symbol.empty() || symbol.size() > 2 || values.empty()) return sfacerror(status);
        if (symbol != own) continue;

        std::array<double, kMaxNumbers> v{};
        std::array<int, kMaxNumbers> iv{};
        int n = 0, st = 0;
        getnumbers(values, static_cast<int>(values.size()), v, iv, n, st);
        if (w4 == "sfac") {
            if (st < 0 || n != 9) return sfacerror(status);
            // The values come in pairs: v[0], v[1] are a1, b1 and v[6], v[7] are a4, b4, which
            // leaves v[8] for c.
            for (int k = 1; k <= 4; ++k) {
                e.a[k] = v[2 * (k - 1)];
                e.b[k] = v[2 * (k - 1) + 1];
            }
            // The constant c is the ninth number for X-rays; with neutrons
            // c is the scattering length and stays.
            if (datasettings.neutron != 1) e.c = v[8];
        } else {
            if (st < 0 || n != 3) return sfacerror(status);
            e.fp = v[0];
            e.fpp = v[1];
            e.mu = v[2];
            e.anom = true;
        }
        // Adds 9 for an sfac record and 3 for an anom record. Either one alone counts as found,
        // and the values of the other kind stay as they were in list 3.
        found += n;
    }
    if (found == 0) {
        recio::closeunit(kUnit);
        msgreport(-1, "Element not found in the scafact file", 1);
        status = -1;
        return;
    }
    if (i == static_cast<int>(sfactab.size()) - 1) recio::closeunit(kUnit);
}

// Works in three passes: copy the stored values to sfactab, let rdsfac replace them, write them
// back. Nothing is written until every element has been read, so a failure cannot leave list 3
// half changed. status is set only on failure.
void phasesfac(int p, int& status)
{
    int first = 0, length = 0, start = 0, nelem = 0;
    if (!loadatbase(3, first, length) || !contblock(first, length, p, start, nelem)) return;

    // Element record words: 1 symbol, 2 f', 3 c, 4-9 a1 b1 a2 b2 a3 b3,
    // 10-11 a4 b4, 12 f'', 17 mu/rho.
    sfactab.assign(static_cast<std::size_t>(nelem) + 1, SfacEntry{});
    for (int i = 1; i <= nelem; ++i) {
        // Word w of the record lies at r + w - 1, so f'' (word 12) is at r + 11 and mu/rho (word
        // 17) at r + 16. For k = 4 the pair a4, b4 falls at r + 9 and r + 10.
        const int r = start + kL3Offset + (i - 1) * kL3Record; // word 1 of the record
        SfacEntry& e = sfactab[static_cast<std::size_t>(i)];
        e.symbol = trimmed(recio::unpack2(static_cast<std::int32_t>(*store.at(r))));
        e.fp = store.real(r + 1);
        e.c = store.real(r + 2);
        for (int k = 1; k <= 4; ++k) {
            e.a[k] = store.real(r + 3 + 2 * (k - 1));
            e.b[k] = store.real(r + 4 + 2 * (k - 1));
        }
        e.fpp = store.real(r + 11);
        e.mu = store.real(r + 16);
    }
    for (int i = 1; i <= nelem; ++i) {
        int st = 0;
        rdsfac(i, st);
        if (st < 0) {
            status = -1;
            store.top = store.base;
            return;
        }
    }
    for (int i = 1; i <= nelem; ++i) {
        const int r = start + kL3Offset + (i - 1) * kL3Record;
        const SfacEntry& e = sfactab[static_cast<std::size_t>(i)];
        store.setreal(r + 1, static_cast<float>(e.fp));
        store.setreal(r + 2, static_cast<float>(e.c));
        for (int k = 1; k <= 4; ++k) {
            store.setreal(r + 3 + 2 * (k - 1), static_cast<float>(e.a[k]));
            store.setreal(r + 4 + 2 * (k - 1), static_cast<float>(e.b[k]));
        }
        store.setreal(r + 11, static_cast<float>(e.fpp));
        store.setreal(r + 16, static_cast<float>(e.mu));
    }
    store.top = first;
    storelist(3, length);
    store.top = store.base;
}
