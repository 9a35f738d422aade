/*
 * Lists one directory in a single pass: entries of the wrong kind or with names the mask refuses
 * are dropped, and the rest are sorted and then indented. Padding is trimmed from both texts
 * before use. No state outlives a call, and an error from opening or stepping the iterator comes
 * back through status.
 */
#include "platform/dirlist.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool lessnocase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = lower(a[i]), y = lower(b[i]);
        // Unsigned comparison puts bytes above 127 after ASCII whatever the sign of char.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Names that differ in case alone still need a fixed order: "Read" sorts before "read".
    return a < b;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

} // namespace

bool maskmatch(std::string_view mask, std::string_view name)
{
    // Iterative wildcard match with one back-tracking point per "*".
    std::size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || lower(mask[m]) == lower(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            // The star first stands for nothing; each later mismatch makes it take one more
            // character. With "*.c" and "a.b.c" it grows until it covers "a.b".
            star = m++;
            resume = n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

std::vector<std::string> listdir(std::string_view dir, std::string_view mask, bool dirsonly, int& status)
{
    namespace fs = std::filesystem;
    status = 0;
    std::vector<std::string> names;
    const std::string_view m = trimmed(mask);
    std::string d(trimmed(dir));
    if (d.empty()) d = ".";
    std::error_code ec;
    fs::directory_iterator it(d, ec);
    if (ec) {
        status = -1;
        return {};
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..") continue;
        std::error_code ek;
        // A failed type query gives false, so such an entry is listed among the files.
        const bool isdir = it->is_directory(ek);
        if (isdir != dirsonly) continue;
        if (!m.empty() && !maskmatch(m, name)) continue;
        names.push_back(name);
    }
    // An error while stepping lands here too, so a partial list is not passed off as the whole
    // directory.
    if (ec) {
        status = -1;
        return {};
    }
    std::sort(names.begin(), names.end(), lessnocase);
    for (std::string& n : names) n.insert(0, "  ");
    return names;
}

} // namespace platform
