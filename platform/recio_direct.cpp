// Direct-access files: fixed-length records addressed by number (from 1),
// holding raw little-endian 32-bit words. A record shorter than the record
// length is padded with zero bytes, so the file is a whole number of records.

#include "platform/recio_internal.hpp"

#include <bit>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace recio {

using detail::fail;

static_assert(std::endian::native == std::endian::little, "records hold little-endian words as they lie in memory");

namespace {

// The unit as a direct-access file and the byte offset of record rec.
detail::Unit* directunit(int unit, int rec, size_t words, off_t& offset, IoResult& res)
{
    detail::Unit* u = detail::findunit(unit);
    if (!u || u->access != Access::direct) {
        res = fail(IoClass::other, EBADF);
        return nullptr;
    }
    if (rec < 1 || words * 4 > static_cast<size_t>(u->recl)) {
        res = fail(IoClass::other, EINVAL);
        return nullptr;
    }
    offset = static_cast<off_t>(rec - 1) * u->recl;
    return u;
}

} // namespace

IoResult writerec(int unit, int rec, std::span<const std::int32_t> words)
{
    IoResult res;
    off_t at = 0;
    detail::Unit* u = directunit(unit, rec, words.size(), at, res);
    if (!u) return res;
    std::vector<char> pad(static_cast<size_t>(u->recl) - words.size() * 4, '\0');
    if (fseeko(u->fp, at, SEEK_SET) != 0 || std::fwrite(words.data(), 4, words.size(), u->fp) != words.size()
        || (!pad.empty() && std::fwrite(pad.data(), 1, pad.size(), u->fp) != pad.size()))
        return fail(IoClass::other, errno > 0 ? errno : EIO);
    res.items = static_cast<int>(words.size());
    return res;
}

IoResult readrec(int unit, int rec, std::span<std::int32_t> words)
{
    IoResult res;
    off_t at = 0;
    detail::Unit* u = directunit(unit, rec, words.size(), at, res);
    if (!u) return res;
    struct stat st {};
    if (std::fflush(u->fp) != 0 || fstat(fileno(u->fp), &st) != 0) return fail(IoClass::other, errno > 0 ? errno : EIO);
    // A record beyond the end of the file does not exist: an error, not zeros.
    if (at + u->recl > st.st_size) return fail(IoClass::other, ENODATA);
    if (fseeko(u->fp, at, SEEK_SET) != 0 || std::fread(words.data(), 4, words.size(), u->fp) != words.size())
        return fail(IoClass::other, errno > 0 ? errno : EIO);
    res.items = static_cast<int>(words.size());
    return res;
}

} // namespace recio
