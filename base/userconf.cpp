// The user's copies of the home directory's palette and configuration.

#include "base/userconf.hpp"

#include "base/listing.hpp"
#include "base/runctl.hpp"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string withouttrailing(std::string s)
{
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string envdir(const char* name)
{
    const char* v = std::getenv(name);
    // A relative value counts as unset; it would tie the folder to the current directory.
    return v != nullptr && *v == '/' ? withouttrailing(v) : std::string();
}

// Keeps only the last path component. Names cannot clash, because callers ask inhome first and it
// accepts only files directly in the home directory.
std::string usercopy(std::string_view path)
{
    const std::string dir = userconfdir();
    if (dir.empty()) return std::string();
    return dir + "/" + fs::path(std::string(rtrim(path))).filename().string();
}

} // namespace

std::string userconfdir()
{
    if (const std::string xdg = envdir("XDG_CONFIG_HOME"); !xdg.empty()) return xdg + "/vardel";
    if (const std::string home = envdir("HOME"); !home.empty()) return home + "/.config/vardel";
    return std::string();
}

// Compares the parent directory of path with the home directory as text, without resolving
// symbolic links; a file in a subfolder does not count. Relative paths depend on the current
// directory.
bool inhome(std::string_view path)
{
    const std::string home = withouttrailing(std::string(rtrim(instpaths.homedir)));
    const std::string p(rtrim(path));
    if (home.empty() || p.empty()) return false;
    std::error_code ec;
    const fs::path dir = fs::absolute(fs::path(p), ec).parent_path().lexically_normal();
    const fs::path h = fs::absolute(fs::path(home), ec).lexically_normal();
    // Normalizing "/opt/v/sub/.." leaves "/opt/v/", so the trailing "/" must go before the
    // comparison.
    return withouttrailing(dir.string()) == withouttrailing(h.string());
}

std::string readablecopy(std::string_view path)
{
    if (inhome(path)) {
        const std::string copy = usercopy(path);
        std::error_code ec;
        if (!copy.empty() && fs::exists(copy, ec)) return copy;
    }
    return std::string(rtrim(path));
}

bool writablecopy(std::string_view path, std::string& target, std::string& reason)
{
    target = std::string(rtrim(path));
    if (!inhome(path)) return true;
    const std::string shipped = target;
    target = usercopy(path);
    if (target.empty()) {
        reason = "neither XDG_CONFIG_HOME nor HOME is set";
        // With no folder to name, the bare file name is left for the caller's message.
        target = fs::path(shipped).filename().string();
        return false;
    }
    // The existence tests report into probe, so their errors do not count as a failed write.
    std::error_code ec, probe;
    fs::create_directories(fs::path(target).parent_path(), ec);
    // An existing copy is never overwritten, which keeps the user's changes; a missing original is
    // no failure.
    if (!ec && !fs::exists(target, probe) && fs::exists(shipped, probe)) fs::copy_file(shipped, target, ec);
    if (ec) reason = ec.message();
    return !ec;
}

bool cfgwritable()
{
    std::string target, reason;
    // target is a separate string because writablecopy assigns it while still reading path.
    if (!writablecopy(instpaths.cfgpath, target, reason)) {
        listline(" *** error ***  cannot write " + target + ": " + reason);
        return false;
    }
    instpaths.cfgpath = target;
    return true;
}
