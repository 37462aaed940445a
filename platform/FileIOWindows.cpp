// The file layer on Windows. Paths go to the system as wide strings, never through the ANSI code
// page, so names in any script survive.

#include "platform/FileIOPlatform.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <io.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace mw {

namespace {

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

// The system's own words for an error code, without the closing full stop.
QString systemText(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                         | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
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

// A path as the system takes it: absolute, with backslashes, and where it is long, with the
// prefix that lifts the old limit of 260 characters.
std::wstring systemPath(const QString &path)
{
    QString p = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (p.size() >= 248 && !p.startsWith(QLatin1String("\\\\?\\"))) {
        if (p.startsWith(QLatin1String("\\\\")))
            p = QStringLiteral("\\\\?\\UNC\\") + p.mid(2);
        else
            p = QStringLiteral("\\\\?\\") + p;
    }
    return p.toStdWString();
}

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
qint64 nanoseconds(const FILETIME &t) { return qint64((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100; }

qint64 fileClockNow()
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return nanoseconds(now);
}

struct Identity {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 volume = 0;
    quint64 index = 0;
    bool folder = false;
};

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
    if (::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        id.changedNs = basic.ChangeTime.QuadPart * 100;
    return id;
}

// The file a path names now, opened for nothing but its attributes (folders too).
std::optional<Identity> identityOfPath(const std::wstring &path)
{
    const Handle h(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid())
        return std::nullopt;
    return identityOfHandle(h.h);
}

void noteIdentity(SourceRead &out, const Identity &id)
{
    out.size = id.size;
    out.modifiedNs = id.modifiedNs;
    out.changedNs = id.changedNs;
    out.device = id.volume;
    out.inode = id.index;
}

void failWith(SourceRead &out, SourceRead::Failure failure, DWORD code)
{
    out.failure = failure;
    out.error = errorFromCode(code);
    out.reason = systemText(code);
}

void refuseKind(SourceRead &out, FileKind kind)
{
    out.failure = SourceRead::NotRegular;
    out.kind = kind;
    out.error = err::make(err::PathFileAccess);
}

bool tooLarge(SourceRead &out, qint64 size, qint64 maxSize)
{
    if (size <= maxSize)
        return false;
    out.failure = SourceRead::TooLarge;
    out.error = err::make(7);
    out.size = size;
    return true;
}

// Reads the handle to its end (platform::readToEnd).
bool readHandle(HANDLE h, QByteArray &data, SourceRead &out, qint64 maxSize, const QString &path = QString())
{
    return platform::readToEnd(data, out, maxSize, path, [&](char *into, qsizetype room) -> qint64 {
        DWORD n = 0;
        if (::ReadFile(h, into, DWORD(room), &n, nullptr))
            return n;
        const DWORD code = ::GetLastError();
        // The writer of a pipe closed it: that is its end.
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF)
            return 0;
        failWith(out, SourceRead::ReadFailed, code);
        return -1;
    });
}

FileKind kindOfHandle(HANDLE h)
{
    switch (::GetFileType(h)) {
    case FILE_TYPE_DISK:
        return FileKind::Regular;
    case FILE_TYPE_PIPE:
        return FileKind::Pipe;
    case FILE_TYPE_CHAR:
        return FileKind::Device;
    default:
        return FileKind::Other;
    }
}

} // namespace

namespace platform {

void pauseMs(int ms) { ::Sleep(DWORD(ms)); }

ReadAttempt readSourceOnce(const QString &path, qint64 maxSize)
{
    ReadAttempt attempt;
    SourceRead &out = attempt.read;
    const std::wstring name = systemPath(path);
    const qint64 startedAt = fileClockNow();
    // The kind first: opening a device can have effects of its own.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        failWith(out, SourceRead::CannotOpen, ::GetLastError());
        return attempt;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        refuseKind(out, FileKind::Folder);
        return attempt;
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE) {
        refuseKind(out, FileKind::Device);
        return attempt;
    }
    const Handle h(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h.valid()) {
        failWith(out, SourceRead::CannotOpen, ::GetLastError());
        return attempt;
    }
    if (const FileKind kind = kindOfHandle(h.h); kind != FileKind::Regular) {
        refuseKind(out, kind);
        return attempt;
    }
    const std::optional<Identity> atOpen = identityOfHandle(h.h);
    if (!atOpen) {
        failWith(out, SourceRead::ReadFailed, ::GetLastError());
        return attempt;
    }
    if (atOpen->folder) {
        refuseKind(out, FileKind::Folder);
        return attempt;
    }
    if (tooLarge(out, atOpen->size, maxSize))
        return attempt;
    noteIdentity(out, *atOpen);
    QByteArray data(qsizetype(atOpen->size), Qt::Uninitialized);
    if (!readHandle(h.h, data, out, maxSize, path))
        return attempt;
    // The same file, of the same size and times as at the start, and the path still names it.
    // The open file that cannot say what it is now fails the read, as at the open.
    const std::optional<Identity> after = identityOfHandle(h.h);
    if (!after) {
        failWith(out, SourceRead::ReadFailed, ::GetLastError());
        return attempt;
    }
    const std::optional<Identity> named = identityOfPath(name);
    attempt.changed = !named || after->size != atOpen->size || out.size != atOpen->size
                      || after->modifiedNs != atOpen->modifiedNs || after->changedNs != atOpen->changedNs
                      || named->volume != after->volume || named->index != after->index;
    attempt.settled = atOpen->modifiedNs < startedAt && atOpen->changedNs < startedAt;
    out.bytes = std::move(data);
    return attempt;
}

SourceRead readStandardInputOnce()
{
    SourceRead out;
    const HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) {
        failWith(out, SourceRead::CannotOpen, h == nullptr ? ERROR_INVALID_HANDLE : ::GetLastError());
        return out;
    }
    const FileKind kind = kindOfHandle(h);
    // A console is typed into, not read from.
    if (kind == FileKind::Device) {
        refuseKind(out, kind);
        return out;
    }
    QByteArray data;
    if (kind == FileKind::Regular) {
        if (const std::optional<Identity> id = identityOfHandle(h)) {
            if (id->folder) {
                refuseKind(out, FileKind::Folder);
                return out;
            }
            noteIdentity(out, *id);
            if (id->size > 0 && id->size <= MaxSourceSize)
                data.reserve(qsizetype(id->size) + 1);
        }
    }
    if (!readHandle(h, data, out, MaxSourceSize))
        return out;
    data.squeeze();
    out.bytes = std::move(data);
    return out;
}

} // namespace platform

// Names are UTF-16 on Windows; their bytes are UTF-8, not the ANSI code page, which would lose
// the characters it does not have.
QByteArray nativePath(const QString &path) { return path.toUtf8(); }

QString pathFromNative(const QByteArray &bytes) { return QString::fromUtf8(bytes); }

bool namesIgnoreCase() { return true; }

std::optional<FileIdentity> identityOf(const QString &path)
{
    const std::optional<Identity> id = identityOfPath(systemPath(path));
    if (!id)
        return std::nullopt;
    return FileIdentity{id->volume, id->index, !id->folder, id->folder};
}

std::optional<QString> makeFolders(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdWString()), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    return std::nullopt;
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// --- Folders many files are saved into -------------------------------------------------------------

// Nothing is held open or listed here: a save into the folder works by path, and each name is
// asked about when it is wanted.
struct Folder::Private {
    QString path;
    std::optional<Identity> identity;
};

Folder::Folder() : d(new Private) {}

Folder::~Folder() = default;

std::shared_ptr<Folder> Folder::open(const QString &path, bool, bool)
{
    const QString canonical = QFileInfo(path.isEmpty() ? QStringLiteral(".") : path).canonicalFilePath();
    if (canonical.isEmpty())
        return nullptr;
    std::shared_ptr<Folder> folder(new Folder);
    folder->d->path = canonical;
    folder->d->identity = identityOfPath(systemPath(canonical));
    if (!folder->d->identity || !folder->d->identity->folder)
        return nullptr;
    return folder;
}

const QString &Folder::path() const { return d->path; }

std::optional<quint64> Folder::fileSystem() const { return std::nullopt; }

bool Folder::isOpen() const { return false; }

Folder::Entry Folder::entry(const QString &name) const
{
    Entry entry;
    const DWORD attributes = ::GetFileAttributesW(systemPath(d->path + QLatin1Char('/') + name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        entry.kind = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? Kind::Absent : Kind::Other;
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        entry.kind = Kind::Link;
    } else {
        entry.kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Other : Kind::Regular;
    }
    return entry;
}

bool Folder::isNamedBy(const QString &path) const
{
    const std::optional<Identity> now = identityOfPath(systemPath(path.isEmpty() ? QStringLiteral(".") : path));
    return now && d->identity && now->volume == d->identity->volume && now->index == d->identity->index;
}

void Folder::sync() const {}

void Folder::syncFileSystem() const {}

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

// Saves read their sources whole here.
bool SourceStream::supported() { return false; }
SourceStream::SourceStream(const QString &path) : m_path(path) {}
SourceStream::~SourceStream() = default;
SourceRead SourceStream::open(qint64)
{
    SourceRead out;
    out.failure = SourceRead::CannotOpen;
    out.error = err::make(err::PathFileAccess);
    return out;
}
bool SourceStream::seek(qint64) { return false; }
qint64 SourceStream::read(char *, qsizetype) { return -1; }
bool SourceStream::asOpened() { return false; }
bool SourceStream::onSharingFileSystem() const { return false; }

} // namespace mw
