#include "base/listing.hpp"

#include "base/ioreason.hpp"
#include "base/runctl.hpp"
#include "platform/recio.hpp"

#include <cstdio>

namespace {

constexpr int kListingUnit = 6;

// A failed write of the listing file (the standard output is no file of
// the project). Without a window nobody reads a box: the run ends at once.
void listfailed(const recio::IoResult& res)
{
    if (res.ok() || listfault.code != 0 || !recio::isconnected(kListingUnit)) return;
    listfault = Listingfault{recio::unitname(kListingUnit), res.code, false};
    if (winmode == 0 || grafopen == 0) recio::stopwith("Cannot write the listing " + listfault.file + ": " + ioreason(res.code));
}

// With the window open the user reads it once, in a box that waits.
void tellfault()
{
    if (listfault.code == 0 || listfault.told) return;
    listfault.told = true;
    if (listfaultbox == nullptr) return;
    listfaultbox("Cannot write the listing " + listfault.file + ": " + ioreason(listfault.code) +
                 ". The listing stops here; the work goes on as it is and can still be saved.");
}

} // namespace

void listline(std::string_view text)
{
    if (listfault.code != 0) return;
    listfailed(recio::writeline(kListingUnit, rtrim(text)));
}

void listflush()
{
    if (listfault.code == 0) listfailed(recio::flushunit(kListingUnit));
    recio::flushall();
    tellfault();
}

void listclose()
{
    if (!recio::isconnected(kListingUnit)) return;
    const bool faulted = listfault.code != 0;
    const recio::IoResult res = recio::flushunit(kListingUnit);
    if (!faulted) listfailed(res);
    tellfault();
    recio::closeunit(kListingUnit);
    listfault = Listingfault{};
}

std::string fmti(long value, int w)
{
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return std::string(w - s.size(), ' ') + s;
}

std::string fmtf(double value, int w, int d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", w, d, value);
    std::string s = buf;
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return s;
}

std::string padto(std::string_view text, std::size_t n)
{
    std::string s(text.substr(0, n));
    s.resize(n, ' ');
    return s;
}

std::string_view rtrim(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    return text.substr(0, n);
}
