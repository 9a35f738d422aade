/*
 * Puts an I/O error code into words, handling three codes itself and leaving the others to
 * strerror.
 */
#include "base/ioreason.hpp"

#include "platform/recio.hpp"

#include <cerrno>
#include <cstring>

std::string ioreason(int code)
{
    if (code == EBADF) return "the file is not open for writing (it may be read-only)";
    if (code == EWOULDBLOCK) return "another run of Vardel is using it";
    if (code == recio::kEofCode) return "end of file";
    return std::strerror(code);
}
