/*
 * Opens numbered units through recio, turning the program's integer codes into recio's types and
 * its results into 0 or -1 with ierr. The other functions word the failures: the caller that gets
 * -1 builds its lines from openline and opentext, while a failed write goes to writefailed, which
 * does not return to its caller.
 */
#include "base/fileopen.hpp"

#include "base/listing.hpp"
#include "base/messages.hpp"
#include "base/runctl.hpp"
#include "platform/recio.hpp"

#include <cerrno>
#include <cstring>

namespace {

recio::Status statusof(int code)
{
    if (code == 1) return recio::Status::scratch;
    if (code == 2) return recio::Status::old;
    return recio::Status::unknown;
}

} // namespace

int opnseq(int unit, std::string_view name, int /*reclen*/, int status, int form, int& ierr)
{
    const recio::Status st = statusof(status);
    const recio::Form fm = form == 2 ? recio::Form::unformatted : recio::Form::formatted;
    // A scratch unit is opened with an empty name even when the caller passes one.
    const recio::IoResult r =
        recio::openunit(unit, st == recio::Status::scratch ? std::string_view{} : name, st, fm);
    // A failure without a positive code is given as 1, so ierr is 0 only when the open succeeded.
    ierr = r.ok() ? 0 : (r.code > 0 ? r.code : 1);
    if (!r.ok()) return -1;
    recio::rewindunit(unit);
    return 0;
}

int opndirect(int unit, std::string_view name, int reclen, int status, int& ierr)
{
    const recio::Status st = statusof(status);
    const recio::IoResult r =
        recio::openunit(unit, st == recio::Status::scratch ? std::string_view{} : name, st,
                        recio::Form::unformatted, recio::Access::direct, reclen);
    ierr = r.ok() ? 0 : (r.code > 0 ? r.code : 1);
    return r.ok() ? 0 : -1;
}

std::string openline(int code, const std::string& file)
{
    return " *** error ***  open error, code =" + fmti(code, 5) + " file is " + file;
}

std::string opentext(std::string_view what, const std::string& file, int code)
{
    return "Cannot open " + std::string(what) + " " + file + ": " + ioreason(code);
}

std::string readtext(std::string_view what, const std::string& file, int code)
{
    return "Cannot read " + std::string(what) + " " + file + ": " + ioreason(code);
}

std::string Writefailure::text() const { return "Cannot write " + file + ": " + ioreason(code); }

void writefailed(const std::string& file, int code, std::string_view detail)
{
    const Writefailure failure{file, code};
    listline(" *** error ***  " + std::string(detail) + " code =" + fmti(code, 5) + " file is " + file);
    // Both words are tested because winmode starts at 1 while grafopen is still 0: a failure
    // before the window opens ends the run. The throw must precede msgreport, whose fatal code
    // stops the process.
    if (winmode != 0 && grafopen != 0) throw failure;
    msgreport(kMsgFatal, failure.text(), 1);
    recio::stopwith(" Error"); // not reached: the fatal code stops the run
}
