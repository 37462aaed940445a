// The durable write on Windows: a file that replaces its target only once it is complete and on
// disk.

#include "platform/FileIOWindows.h"

#include <QFileInfo>

#include <io.h>

namespace mw {

using namespace platform;

namespace {

std::wstring folderOf(const std::wstring &path)
{
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring(L".") : path.substr(0, cut);
}

std::wstring nameOf(const std::wstring &path)
{
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

} // namespace

struct KnownTarget::Data {};

KnownTarget::KnownTarget(const QString &, std::shared_ptr<Folder>, const QString &, Folder::Kind) : d(new Data) {}

KnownTarget::~KnownTarget() = default;

// --- Saving ---------------------------------------------------------------------------------------

// There are no unnamed files on Windows: the new content goes to a temporary beside the target,
// flushed, then put in the target's place in one step by ReplaceFileW, which keeps the target's
// attributes and security, or by MoveFileExW for a new target. The temporary is given the
// target's attributes and creation time itself as well, so that they are kept also where
// ReplaceFileW only moves the new file over the old one (wine).
struct DurableFile::Private {
    QString target;
    std::wstring systemTarget;
    std::wstring temp; // the temporary; empty when there is none
    HANDLE h = INVALID_HANDLE_VALUE;
    bool ownsHandle = true;
    bool replacing = false;
    DWORD targetAttributes = 0;
    FILETIME targetCreated{};
    std::optional<Error> folderSyncError;

    void closeChecked()
    {
        const HANDLE was = h;
        h = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(was))
            raiseLastError();
    }
};

namespace {

// The attributes a replaced file keeps (the others belong to how the file is stored).
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
                                 | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Opens an existing file for being replaced, as ReplaceFileW will: a program that holds it open
// without sharing it stops that, and says so here, before anything has changed.
void checkReplaceable(const std::wstring &name)
{
    const Handle h(::CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid())
        raiseLastError();
}

// What the attributes of an existing target allow. Raises what stands in the way.
void checkAttributes(DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        raise(err::make(err::PathFileAccess, QStringLiteral("is a folder, not a file")));
    // Replacing the file whole would slip past its read-only flag: refuse as writing would.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        raise(err::make(err::PermissionDenied, QStringLiteral("is read-only")));
}

} // namespace

DurableFile::DurableFile(const QString &target) : d(new Private)
{
    d->target = target;
}

DurableFile::DurableFile(int descriptor) : d(new Private)
{
    d->h = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    d->ownsHandle = false;
}

DurableFile::~DurableFile() { discard(); }

const std::optional<Error> &DurableFile::folderSyncError() const { return d->folderSyncError; }

void DurableFile::open()
{
    if (!d->ownsHandle)
        return;
    d->systemTarget = systemPath(d->target);
    WIN32_FILE_ATTRIBUTE_DATA existing;
    if (::GetFileAttributesExW(d->systemTarget.c_str(), GetFileExInfoStandard, &existing)) {
        checkAttributes(existing.dwFileAttributes);
        d->replacing = true;
        d->targetAttributes = existing.dwFileAttributes & KeptAttributes;
        d->targetCreated = existing.ftCreationTime;
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        raiseLastError();
    }
    // A short name of its own beside the target, made exclusively.
    const std::wstring stem = nameOf(d->systemTarget).substr(0, 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        d->temp = folderOf(d->systemTarget) + L"\\." + stem + L".mw-"
                  + QString::fromLatin1(platform::temporarySuffix()).toStdWString();
        d->h = ::CreateFileW(d->temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (d->h != INVALID_HANDLE_VALUE)
            return;
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            d->temp.clear();
            raiseCode(code);
        }
    }
    d->temp.clear();
    raiseCode(ERROR_FILE_EXISTS);
}

qsizetype DurableFile::writeFrom(const SourceOrigin &, qint64, const char *, qsizetype) { return 0; }

void DurableFile::write(const char *data, qsizetype size)
{
    while (size > 0) {
        // In pieces of 1 MiB, as on the other platforms.
        const DWORD piece = DWORD(qMin<qsizetype>(size, qsizetype(1) << 20));
        DWORD written = 0;
        if (!::WriteFile(d->h, data, piece, &written, nullptr))
            raiseLastError();
        if (written == 0)
            raiseCode(ERROR_DISK_FULL);
        data += written;
        size -= written;
    }
}

void DurableFile::commit()
{
    finishUnflushed();
    publish();
}

void DurableFile::finishUnflushed()
{
    if (!d->ownsHandle)
        return;
    if (d->replacing) {
        FILE_BASIC_INFO basic{};
        basic.CreationTime.LowPart = d->targetCreated.dwLowDateTime;
        basic.CreationTime.HighPart = LONG(d->targetCreated.dwHighDateTime);
        basic.FileAttributes = d->targetAttributes ? d->targetAttributes : FILE_ATTRIBUTE_NORMAL;
        if (!::SetFileInformationByHandle(d->h, FileBasicInfo, &basic, sizeof basic))
            raiseLastError();
    }
    // Each file is flushed by itself here: there is no flush of a whole file system.
    if (!::FlushFileBuffers(d->h))
        raiseLastError();
    d->closeChecked();
}

void DurableFile::publish()
{
    if (!d->ownsHandle)
        return;
    if (d->replacing)
        checkReplaceable(d->systemTarget);
    const BOOL done = d->replacing ? ::ReplaceFileW(d->systemTarget.c_str(), d->temp.c_str(), nullptr,
                                                    REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                                    nullptr, nullptr)
                                   : ::MoveFileExW(d->temp.c_str(), d->systemTarget.c_str(),
                                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!done)
        raiseLastError();
    d->temp.clear();
}

QString DurableFile::targetFolder() const
{
    return QFileInfo(d->target).absolutePath();
}

std::shared_ptr<Folder> DurableFile::folder() const { return nullptr; }

void DurableFile::discard()
{
    if (!d->ownsHandle)
        return;
    if (d->h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(d->h);
        d->h = INVALID_HANDLE_VALUE;
    }
    if (!d->temp.empty()) {
        ::DeleteFileW(d->temp.c_str());
        d->temp.clear();
    }
}

void DurableFile::checkTarget(const QString &target)
{
    const std::wstring name = systemPath(target);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            raiseLastError();
        return;
    }
    checkAttributes(attributes);
    // The save replaces the file: another program holding it open without letting it go would
    // stop that.
    checkReplaceable(name);
}

std::optional<quint64> DurableFile::fileSystemOf(const QString &) { return std::nullopt; }

void DurableFile::syncFileSystem(const QString &) {}

void DurableFile::syncFolder(const QString &) {}

} // namespace mw
