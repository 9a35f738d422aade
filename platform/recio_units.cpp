// The unit table: file names, open, close and rewind, whole records as text,
// formatted and list-directed transfers on units and internal files,
// unformatted sequential records, and the program stop.

#include "platform/recio_internal.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace recio {

using detail::fail;
using detail::Unit;

namespace {

// Unit 6 goes to the process's standard output only while the table holds no entry for it; opening
// unit 6 on a file redirects the later writes there.
constexpr int kStdoutUnit = 6;

std::map<int, Unit>& table()
{
    // A map keeps its entries in place when others are added or erased, so a Unit pointer stays
    // valid until that very unit is closed.
    static std::map<int, Unit> units;
    return units;
}

std::string lowered(std::string s)
{
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Call this straight after the failing call, before anything else can change errno. A zero errno
// becomes EIO, so a failure never carries the code 0.
IoResult syserror() { return fail(IoClass::other, errno > 0 ? errno : EIO); }

// A unit nothing opened is connected to "fort.N" on first use: created for a
// write, required to exist for a read.
Unit* useunit(int unit, bool forwrite, Form form, IoResult& res)
{
    if (Unit* u = detail::findunit(unit)) return u;
    // Standard output has no input side, so reading unit 6 fails unless it was opened explicitly.
    if (unit == kStdoutUnit && !forwrite) {
        res = fail(IoClass::other, EBADF);
        return nullptr;
    }
    // openunit fills the table itself, so the pointer is looked up afterwards. A null return comes
    // with the reason in res.
    res = openunit(unit, "fort." + std::to_string(unit), forwrite ? Status::unknown : Status::old, form);
    return res.ok() ? detail::findunit(unit) : nullptr;
}

std::string& confinement()
{
    // An empty root means no confinement at all.
    static std::string root;
    return root;
}

bool inside(const std::string& name)
{
    if (confinement().empty()) return true;
    std::error_code ec;
    // The weak form resolves links and ".." in the part of the path that exists and accepts a
    // missing tail, so a file about to be created can be checked too.
    const fs::path p = fs::weakly_canonical(fs::absolute(name, ec), ec);
    if (ec) return false;
    const std::string s = p.string();
    const std::string& root = confinement();
    // The slash test keeps siblings out: with the root /data/run, /data/run/a passes but
    // /data/run2/a does not, although it starts with the same text.
    return s == root || (s.size() > root.size() && s.compare(0, root.size(), root) == 0 && s[root.size()] == '/');
}

// The transfers here are sequential, so a unit opened for direct access is refused even when its
// form matches.
bool fits(const Unit& u, Form form) { return u.form == form && u.access == Access::sequential; }

// A sequential write makes its record the last of the file: on the first
// write after an open, a rewind or a read, the file is cut at that point.
// A device or a pipe (a listing on /dev/stdout) has no end to cut.
bool startwrite(Unit& u)
{
    if (u.writing) return true;
    // The cut below works on the descriptor, past the stream's buffer, so pending bytes must be
    // out first.
    if (std::fflush(u.fp) != 0) return false;
    struct stat st {};
    if (fstat(fileno(u.fp), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) {
        off_t at = ftello(u.fp);
        // Seeking to the position already held looks idle, but C requires a positioning call when
        // a stream turns from reading to writing.
        if (at < 0 || ftruncate(fileno(u.fp), at) != 0 || fseeko(u.fp, at, SEEK_SET) != 0) return false;
    }
    u.writing = true;
    return true;
}

// The full-disc hook: a record that does not fit loses the unit's writes.
bool fitsroom(Unit& u, std::size_t bytes)
{
    // A negative room means no limit. Once a write is lost, later records are refused too, even
    // ones short enough to fit.
    if (u.room < 0 || u.lost != 0) return u.lost == 0;
    const off_t at = ftello(u.fp);
    // With room 100 and the position at 90, a line of 9 characters and its newline end exactly at
    // 100 and fit; one of 10 characters would end at 101 and sets ENOSPC.
    if (at >= 0 && at + static_cast<off_t>(bytes) <= u.room) return true;
    u.lost = ENOSPC;
    return false;
}

// Hands the unit's buffer to the system. A C stream drops what it could
// not write, so a failure is kept for the close to report as well.
IoResult flushed(Unit& u)
{
    errno = 0;
    // Only the first failure is kept; each later flush returns that same code, even if its own
    // fflush succeeds.
    if (std::fflush(u.fp) != 0 && u.lost == 0) u.lost = errno > 0 ? errno : EIO;
    return u.lost == 0 ? IoResult{} : fail(IoClass::other, u.lost);
}

// C streams need a positioning call between a write and a read.
void startread(Unit& u)
{
    if (!u.writing) return;
    // Moving by zero keeps the position. Clearing the flag also means that the next write cuts the
    // file again at wherever reading stopped.
    fseeko(u.fp, 0, SEEK_CUR);
    u.writing = false;
}

} // namespace

namespace detail {

Unit* findunit(int unit)
{
    auto it = table().find(unit);
    return it == table().end() ? nullptr : &it->second;
}

} // namespace detail

std::string trimname(std::string_view padded)
{
    // Trailing blanks and NULs go, leading blanks stay; a name of blanks alone becomes empty.
    size_t n = padded.size();
    while (n > 0 && (padded[n - 1] == ' ' || padded[n - 1] == '\0')) --n;
    return std::string(padded.substr(0, n));
}

std::string resolvename(std::string_view padded)
{
    std::string name = trimname(padded);
    std::error_code ec;
    // An exact match wins, so the directory is searched without regard to case only when the name
    // as given does not exist.
    if (name.empty() || fs::exists(name, ec)) return name;
    size_t slash = name.rfind('/');
    // "a.dat" is searched in ".", "/a.dat" in "/" and "x/a.dat" in "x". Only the last component
    // ignores case; the directory part must be spelled exactly.
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    std::string want = lowered(slash == std::string::npos ? name : name.substr(slash + 1));
    int count = 0;
    std::string found;
    // With the error code overloads an unreadable directory ends the loop instead of throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (lowered(entry) == want) {
            ++count;
            found = entry;
        }
    }
    // No match or an ambiguous one, such as Data.txt beside DATA.TXT for "data.txt", leaves the
    // name as given, so the caller sees an ordinary missing file.
    if (count != 1) return name;
    return slash == std::string::npos ? found : name.substr(0, slash + 1) + found;
}

bool fileexists(std::string_view padded)
{
    std::string name = resolvename(padded);
    std::error_code ec;
    return !name.empty() && fs::exists(name, ec);
}

void confine(std::string_view root)
{
    std::error_code ec;
    // The root is stored in the same canonical form that inside() gives each name, since the two
    // are compared as text.
    confinement() = root.empty() ? std::string() : fs::weakly_canonical(fs::absolute(root, ec), ec).string();
}

namespace {
std::string& deniedname()
{
    static std::string name;
    return name;
}
} // namespace

namespace {
std::string absolutename(std::string_view name)
{
    std::error_code ec;
    // Empty stays empty, which named() takes as "no hook set"; denywrite with an empty name
    // therefore lifts the denial.
    return name.empty() ? std::string() : fs::absolute(resolvename(name), ec).lexically_normal().string();
}

// The file is the one a test hook names, however it is named here.
bool named(const std::string& file, const std::string& hooked)
{
    return !hooked.empty() && absolutename(file) == hooked;
}

struct Fullfile {
    std::string name;
    // The same convention as a unit's room: negative is unlimited.
    long bytes = -1;
};
Fullfile& fullfile()
{
    static Fullfile f;
    return f;
}
} // namespace

void denywrite(std::string_view name) { deniedname() = absolutename(name); }

void fillafter(std::string_view name, long bytes)
{
    fullfile() = bytes < 0 ? Fullfile{} : Fullfile{absolutename(name), bytes};
}

namespace {
bool denied(const std::string& file) { return named(file, deniedname()); }
} // namespace

IoResult openunit(int unit, std::string_view name, Status status, Form form, Access access, int recl)
{
    closeunit(unit); // an open on a connected unit replaces the connection
    // The old connection is already gone at this point, so an open refused here or below leaves
    // the unit unconnected.
    if (access == Access::direct && recl <= 0) return fail(IoClass::other, EINVAL);
    Unit u;
    u.form = form;
    u.access = access;
    u.recl = recl;
    // Cleared so that syserror cannot report a code left over from an earlier call.
    errno = 0;
    if (status == Status::scratch) {
        u.scratch = true;
        u.fp = std::tmpfile();
    } else {
        u.name = resolvename(name);
        if (u.name.empty()) return fail(IoClass::other, ENOENT);
        if (!inside(u.name)) return fail(IoClass::other, EACCES);
        std::error_code ec;
        bool exists = fs::exists(u.name, ec);
        if (status == Status::old && !exists) return fail(IoClass::other, ENOENT);
        if (exists && denied(u.name)) {
            // A denied file still opens, for reading only, as a write-protected file does; the
            // failure shows up when something is written.
            u.fp = std::fopen(u.name.c_str(), "rb");
        } else if (exists) {
            // This mode keeps the contents. An existing file is shortened by startwrite at the
            // first write, not by the open, so opening one just to read leaves it intact.
            u.fp = std::fopen(u.name.c_str(), "r+b");
            if (!u.fp && (errno == EACCES || errno == EROFS)) u.fp = std::fopen(u.name.c_str(), "rb");
        } else {
            u.fp = std::fopen(u.name.c_str(), "w+b");
        }
    }
    if (!u.fp) return syserror();
    if (!u.scratch && named(u.name, fullfile().name)) u.room = fullfile().bytes;
    // The table's copy now owns the stream, and closeunit is what closes it.
    table()[unit] = u;
    return {};
}

IoResult closeunit(int unit, bool remove)
{
    Unit* u = detail::findunit(unit);
    if (!u) return {};
    // Copied and erased before anything can fail, so the unit is disconnected whatever the result.
    Unit gone = *u;
    table().erase(unit);
    IoResult res;
    const IoResult out = flushed(gone);
    if (std::fclose(gone.fp) != 0) res = syserror();
    // A write lost earlier outranks an error of fclose itself, as it is the first cause.
    if (!out.ok()) res = out;
    if (remove && !gone.scratch && inside(gone.name)) {
        std::error_code ec;
        fs::remove(gone.name, ec);
        if (ec && res.ok()) res = fail(IoClass::other, ec.value());
    }
    return res;
}

IoResult rewindunit(int unit)
{
    Unit* u = detail::findunit(unit);
    if (!u) return {};
    if (std::fflush(u->fp) != 0) return syserror();
    std::rewind(u->fp);
    // With the flag down, a write after the rewind cuts the file at byte 0 and so replaces all of
    // it.
    u->writing = false;
    u->records = 0;
    u->lastrecord.clear();
    return {};
}

bool isconnected(int unit) { return detail::findunit(unit) != nullptr; }

std::string unitname(int unit)
{
    Unit* u = detail::findunit(unit);
    return u ? u->name : std::string();
}

IoResult lockunit(int unit)
{
    Unit* u = detail::findunit(unit);
    if (!u) return fail(IoClass::other, EBADF);
    // LOCK_NB makes a lock held elsewhere an immediate error instead of a wait.
    if (flock(fileno(u->fp), LOCK_EX | LOCK_NB) != 0) return syserror();
    return {};
}

IoResult probeopen(std::string_view name, Status status, bool lock)
{
    // Goes through the checks of openunit in the same order but neither connects a unit nor
    // creates a file.
    if (status == Status::scratch) return {};
    const std::string file = resolvename(name);
    if (file.empty()) return fail(IoClass::other, ENOENT);
    if (!inside(file)) return fail(IoClass::other, EACCES);
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        if (status == Status::old) return fail(IoClass::other, ENOENT);
        // Created by the open: its directory must take a new entry.
        const fs::path dir = fs::path(file).has_parent_path() ? fs::path(file).parent_path() : fs::path(".");
        if (!fs::exists(dir, ec)) return fail(IoClass::other, ENOENT);
        if (!fs::is_directory(dir, ec)) return fail(IoClass::other, ENOTDIR);
        // Adding a directory entry takes both write and search permission.
        if (access(dir.c_str(), W_OK | X_OK) != 0) return syserror();
        return {};
    }
    errno = 0;
    std::FILE* fp = nullptr;
    if (denied(file)) {
        fp = std::fopen(file.c_str(), "rb");
    } else {
        fp = std::fopen(file.c_str(), "r+b");
        if (!fp && (errno == EACCES || errno == EROFS)) fp = std::fopen(file.c_str(), "rb");
    }
    if (!fp) return syserror();
    IoResult res;
    if (lock && flock(fileno(fp), LOCK_EX | LOCK_NB) != 0) res = syserror();
    std::fclose(fp); // also lets go of the lock taken here
    return res;
}

IoResult probewrite(std::string_view name)
{
    const std::string file = resolvename(name);
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) return probeopen(name, Status::unknown, false);
    if (!inside(file) || denied(file)) return fail(IoClass::other, EACCES);
    errno = 0;
    // Unlike probeopen there is no fallback to read-only, since a file that can only be read must
    // count as a failure here. The mode leaves the contents untouched.
    std::FILE* fp = std::fopen(file.c_str(), "r+b");
    if (!fp) return syserror();
    std::fclose(fp);
    return {};
}

long recordsread(int unit)
{
    Unit* u = detail::findunit(unit);
    return u ? u->records : 0;
}

std::string lastrecord(int unit)
{
    Unit* u = detail::findunit(unit);
    return u ? u->lastrecord : std::string();
}

IoResult readline(int unit, std::string& line)
{
    IoResult res;
    Unit* u = useunit(unit, false, Form::formatted, res);
    if (!u) return res;
    if (!fits(*u, Form::formatted)) return fail(IoClass::other, EINVAL);
    startread(*u);
    line.clear();
    // Tells an empty line from the end of the file: a lone newline is a record of no characters,
    // and a last line without a newline still counts as one.
    bool any = false;
    int c;
    // A record ends at LF, CR LF or a lone CR (old Macintosh text files).
    while ((c = std::getc(u->fp)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            const int next = std::getc(u->fp);
            // In "a", CR, "b" the b belongs to the next record, so it goes back to the stream.
            if (next != '\n' && next != EOF) std::ungetc(next, u->fp);
            break;
        }
        line += static_cast<char>(c);
    }
    if (!any) return std::ferror(u->fp) ? syserror() : fail(IoClass::eof, kEofCode);
    ++u->records;
    u->lastrecord = line;
    return {};
}

IoResult writeline(int unit, std::string_view line)
{
    std::FILE* fp = stdout;
    if (unit != kStdoutUnit || detail::findunit(unit)) {
        IoResult res;
        Unit* u = useunit(unit, true, Form::formatted, res);
        if (!u) return res;
        if (!fits(*u, Form::formatted)) return fail(IoClass::other, EINVAL);
        if (!startwrite(*u)) return syserror();
        // Checked before any byte goes out, newline included, so a record over the limit is not
        // written in part.
        if (!fitsroom(*u, line.size() + 1)) return fail(IoClass::other, u->lost);
        fp = u->fp;
    }
    if (std::fwrite(line.data(), 1, line.size(), fp) != line.size() || std::fputc('\n', fp) == EOF)
        return syserror();
    return {};
}

IoResult readf(int unit, std::string_view fmt, const std::vector<InItem>& items)
{
    detail::RecordReader next = [unit](std::string& rec) { return readline(unit, rec); };
    if (detail::islistformat(fmt)) return detail::listread(items, next);
    detail::Format f;
    // The format is parsed before a record is taken, so a bad one leaves the unit's position
    // alone.
    if (!detail::parseformat(fmt, f)) return fail(IoClass::other, kFormatCode);
    return detail::formattedread(f, items, next);
}

IoResult writef(int unit, std::string_view fmt, const std::vector<OutItem>& items)
{
    if (detail::islistformat(fmt)) {
        IoResult res = writeline(unit, detail::listwrite(items));
        if (res.ok()) res.items = static_cast<int>(items.size());
        return res;
    }
    detail::Format f;
    if (!detail::parseformat(fmt, f)) return fail(IoClass::other, kFormatCode);
    std::vector<std::string> records;
    IoResult res = detail::formattedwrite(f, items, records);
    // Records are written even if the formatting ended in an error, which is returned afterwards;
    // a write failure takes precedence over it.
    for (const std::string& rec : records) {
        IoResult w = writeline(unit, rec);
        if (!w.ok()) return w;
    }
    return res;
}

IoResult readstr(std::string_view buffer, std::string_view fmt, const std::vector<InItem>& items)
{
    bool used = false; // an internal file of one text is a single record
    detail::RecordReader next = [&](std::string& rec) {
        if (used) return fail(IoClass::eof, kEofCode);
        used = true;
        rec = buffer;
        return IoResult{};
    };
    if (detail::islistformat(fmt)) return detail::listread(items, next);
    detail::Format f;
    if (!detail::parseformat(fmt, f)) return fail(IoClass::other, kFormatCode);
    return detail::formattedread(f, items, next);
}

IoResult writestr(std::string& buffer, std::string_view fmt, const std::vector<OutItem>& items)
{
    std::vector<std::string> records;
    IoResult res;
    if (detail::islistformat(fmt)) {
        records.push_back(detail::listwrite(items));
        res.items = static_cast<int>(items.size());
    } else {
        detail::Format f;
        if (!detail::parseformat(fmt, f)) return fail(IoClass::other, kFormatCode);
        res = detail::formattedwrite(f, items, records);
    }
    // Worked out before storetext changes the buffer. An empty buffer sets no length limit, but a
    // second record is too much for either kind.
    bool toolong = records.size() > 1 || (!buffer.empty() && records[0].size() > buffer.size());
    detail::storetext(buffer, records[0]);
    if (toolong && res.ok()) res = fail(IoClass::other, EOVERFLOW, res.items);
    return res;
}

IoResult writeu(int unit, std::span<const std::int32_t> words)
{
    IoResult res;
    Unit* u = useunit(unit, true, Form::unformatted, res);
    if (!u) return res;
    if (!fits(*u, Form::unformatted)) return fail(IoClass::other, EINVAL);
    if (!startwrite(*u)) return syserror();
    // Private layout: the byte count, the words, the byte count again.
    std::int32_t n = static_cast<std::int32_t>(words.size() * 4);
    // Three words give 12, the 12 bytes of data and 12 again, 20 bytes in all, in the machine's
    // own byte order.
    if (std::fwrite(&n, 4, 1, u->fp) != 1 || std::fwrite(words.data(), 4, words.size(), u->fp) != words.size()
        || std::fwrite(&n, 4, 1, u->fp) != 1)
        return syserror();
    res.items = static_cast<int>(words.size());
    return res;
}

IoResult readu(int unit, std::span<std::int32_t> words)
{
    IoResult res;
    Unit* u = useunit(unit, false, Form::unformatted, res);
    if (!u) return res;
    if (!fits(*u, Form::unformatted)) return fail(IoClass::other, EINVAL);
    startread(*u);
    std::int32_t n = 0;
    if (std::fread(&n, 4, 1, u->fp) != 1) return std::ferror(u->fp) ? syserror() : fail(IoClass::eof, kEofCode);
    size_t have = static_cast<size_t>(n) / 4;
    size_t take = std::min(have, words.size());
    if (std::fread(words.data(), 4, take, u->fp) != take) return fail(IoClass::other, EIO);
    // Skips the unread words and the closing count. For a record of 5 words read into 3, that is
    // 20 - 12 + 4 = 12 bytes, which lands on the next record.
    if (fseeko(u->fp, static_cast<off_t>(n) - static_cast<off_t>(take * 4) + 4, SEEK_CUR) != 0) return syserror();
    // The position is already past the record, so the next read starts cleanly on the following
    // one; the words that were there have been stored and are counted.
    if (take < words.size()) return fail(IoClass::other, EIO, static_cast<int>(take)); // record too short
    res.items = static_cast<int>(take);
    return res;
}

IoResult flushunit(int unit)
{
    if (Unit* u = detail::findunit(unit)) return flushed(*u);
    if (unit != kStdoutUnit) return {};
    errno = 0;
    if (std::fflush(stdout) != 0) return syserror();
    return {};
}

void flushall()
{
    // The results can be dropped because a failure stays in the unit and closeunit reports it.
    for (auto& [unit, u] : table()) flushed(u);
    std::fflush(stdout);
}

Closefailure closeall()
{
    Closefailure first;
    // closeunit erases the entry, so the loop takes the first one afresh each time rather than
    // holding an iterator.
    while (!table().empty()) {
        const int unit = table().begin()->first;
        // Fetched before the close, which discards the name.
        const std::string name = unitname(unit);
        const IoResult res = closeunit(unit);
        if (!res.ok() && first.code == 0) first = {name, res.code};
    }
    return first;
}

int openunits() { return static_cast<int>(table().size()); }

void stopwith(std::string_view text)
{
    flushall();
    const Closefailure lost = closeall();
    Stop stop;
    stop.text = trimname(text);
    size_t a = stop.text.find_first_not_of(' ');
    // Blanks around the text do not count: "  OK " gives status 0, while "OK." or an empty text
    // gives 1.
    stop.status = a != std::string::npos && stop.text.substr(a) == "OK" ? 0 : 1;
    // A lost write turns a successful stop into a failure; a stop that already failed keeps its
    // own text.
    if (stop.status == 0 && lost.code != 0) {
        stop.text = "Cannot write " + (lost.file.empty() ? std::string("a scratch file") : lost.file) + ": " +
                    std::strerror(lost.code);
        stop.status = 1;
    }
    // Control leaves by exception, so code after a call to stopwith does not run.
    throw stop;
}

void writestop(const Stop& stop)
{
    // Written directly rather than through writeline, so the message reaches standard output even
    // if unit 6 is connected to a file.
    std::fwrite(stop.text.data(), 1, stop.text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace recio
