#include "base/listing.hpp"

#include "platform/recio.hpp"

#include <cstdio>

void listline(std::string_view text)
{
    recio::writeline(6, rtrim(text));
}

void listflush() { recio::flushall(); }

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
