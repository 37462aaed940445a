#pragma once
// What the Windows parts of the file layer share: errors from the system's codes, paths as the
// system takes them, handles, and what a file is.

#include "platform/FileIOPlatform.h"

#include <windows.h>

#include <optional>
#include <string>

namespace mw::platform {

// The system's own words for an error code, without the closing full stop.
QString systemText(DWORD code);
Error errorFromCode(DWORD code);
[[noreturn]] void raiseCode(DWORD code);
[[noreturn]] void raiseLastError();

// A path as the system takes it: absolute, with backslashes, and where it is long, with the
// prefix that lifts the old limit of 260 characters.
std::wstring systemPath(const QString &path);

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        if (valid())
            ::CloseHandle(h);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

// Times in nanoseconds since 1601, as the file system keeps them (in steps of 100 ns).
inline qint64 nanoseconds(const FILETIME &t) { return qint64((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100; }

struct Identity {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 volume = 0;
    quint64 index = 0;
    bool folder = false;
};

std::optional<Identity> identityOfHandle(HANDLE h);
// The file a path names now, opened for nothing but its attributes (folders too).
std::optional<Identity> identityOfPath(const std::wstring &path);

} // namespace mw::platform
