// The errors of the file layer on Linux and other POSIX systems.

#include "platform/FileIOPosix.h"

#include <cstring>

namespace mw::platform {

namespace {

int errorNumberFor(int errnum)
{
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return err::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return err::PermissionDenied;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return err::PathNotFound;
    case EIO:
        return err::DeviceIO;
    default:
        return err::PathFileAccess;
    }
}

} // namespace

Error errorFromErrno(int errnum)
{
    const int number = errorNumberFor(errnum);
    // The reason each number stands for already; any other is worth naming.
    const bool plain = (number == err::DiskFull && errnum == ENOSPC) || (number == err::PermissionDenied && errnum == EACCES)
                       || (number == err::PathNotFound && errnum == ENOENT) || (number == err::DeviceIO && errnum == EIO);
    return platform::systemError(number, QString::fromLocal8Bit(std::strerror(errnum)), plain);
}

[[noreturn]] void raiseErrno(int errnum) { raise(errorFromErrno(errnum)); }

} // namespace mw::platform
