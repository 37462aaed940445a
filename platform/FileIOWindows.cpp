// The file layer's shared part on Windows: the system's errors, paths and file identities. Paths
// go to the system as wide strings, never through the ANSI code page, so names in any script
// survive.

#include "platform/FileIOWindows.h"

#include <QDir>
#include <QFileInfo>

namespace mw::platform {

namespace {

// Turns Windows error codes into the program's errors, paths into the form the wide system calls
// take, and handles into file identities. A code passes through errorNumberFor and systemText into
// systemError, and one without a case of its own becomes PathFileAccess. raiseLastError reads the
// thread's last error, so it must run before another system call replaces it. identityOfPath opens
// a handle and leaves the reading to identityOfHandle.
int errorNumberFor(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return err::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
        return err::PathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return err::PermissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return err::DiskFull;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return err::DeviceIO;
    default:
        return err::PathFileAccess;
    }
}

} // namespace

QString systemText(DWORD code)
{
    wchar_t *buffer = nullptr;
    // The system allocates the text and stores its address in buffer, hence the cast, and
    // LocalFree must release it. Placeholders such as %1 stay as they are, since no arguments are
    // passed to fill them.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                         | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // System messages usually end in a line break, which has to go before the full stop can be
    // found.
    QString text = n > 0 ? QString::fromWCharArray(buffer, int(n)).trimmed() : QString();
    if (buffer)
        ::LocalFree(buffer);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("system error %1").arg(code) : text;
}

Error errorFromCode(DWORD code)
{
    const int number = errorNumberFor(code);
    const bool plain = (number == err::DiskFull && code == ERROR_DISK_FULL)
                       || (number == err::PermissionDenied && code == ERROR_ACCESS_DENIED)
                       || (number == err::PathNotFound && code == ERROR_PATH_NOT_FOUND)
                       || (number == err::FileNotFound && code == ERROR_FILE_NOT_FOUND);
    return platform::systemError(number, systemText(code), plain);
}

[[noreturn]] void raiseCode(DWORD code) { raise(errorFromCode(code)); }
[[noreturn]] void raiseLastError() { raiseCode(::GetLastError()); }

std::wstring systemPath(const QString &path)
{
    QString p = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // The prefix turns off the system's own path parsing, so it goes on only after the path is
    // absolute, cleaned and in backslashes. A share \\server\docs becomes \\?\UNC\server\docs:
    // mid(2) drops its two leading backslashes.
    if (p.size() >= 248 && !p.startsWith(QLatin1String("\\\\?\\"))) {
        if (p.startsWith(QLatin1String("\\\\")))
            p = QStringLiteral("\\\\?\\UNC\\") + p.mid(2);
        else
            p = QStringLiteral("\\\\?\\") + p;
    }
    return p.toStdWString();
}

std::optional<Identity> identityOfHandle(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info))
        return std::nullopt;
    Identity id;
    id.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    id.modifiedNs = nanoseconds(info.ftLastWriteTime);
    id.volume = info.dwVolumeSerialNumber;
    id.index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    FILE_BASIC_INFO basic;
    // A failure here is tolerated: changedNs stays 0 and the rest of the identity still counts.
    if (::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        id.changedNs = basic.ChangeTime.QuadPart * 100;
    return id;
}

std::optional<Identity> identityOfPath(const std::wstring &path)
{
    // Full sharing keeps this handle from blocking others that read, write or delete the file.
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened, and links are followed to
    // their target.
    const Handle h(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid())
        return std::nullopt;
    return identityOfHandle(h.h);
}

} // namespace mw::platform
