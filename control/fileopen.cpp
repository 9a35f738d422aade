/*
 * Translates the numeric status and form codes into those of recio, opens the unit and reduces the
 * result to 0 or -1 with an error code in ierr.
 */
#include "control/fileopen.hpp"

#include "platform/recio.hpp"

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
    // A scratch file is opened without a name, whatever the caller passed.
    const recio::IoResult r =
        recio::openunit(unit, st == recio::Status::scratch ? std::string_view{} : name, st, fm);
    // A failure whose code is zero or negative is reported as 1, so ierr is nonzero exactly when
    // the open failed.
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
