// Reading sources on Windows: whole; piece by piece (SourceStream) is not done here.

#include "platform/FileIOWindows.h"

namespace mw {

using namespace platform;

namespace {

// Reads a source whole through a Win32 handle and tells whether the file held still meanwhile.
// readSourceOnce checks the kind by path and again on the open handle, notes the file's identity,
// reads to the end and compares identities; its ReadAttempt carries either a failure or the bytes
// with changed and settled. Standard input shares the helpers, but has no path to compare and gets
// no such verdict. The helpers that refuse or fail fill in the SourceRead, so that their callers
// need only return.
qint64 fileClockNow()
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return nanoseconds(now);
}

// The volume and the file index fill the fields that hold device and inode on POSIX; it takes both
// to tell one file from another.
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

// The limit itself still passes: with maxSize 100, a file of 100 bytes is read and one of 101 is
// refused, its size left in out.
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
        // At the end of a disk file ReadFile succeeds with n at 0, so the end comes back as 0 here
        // just as it does for a closed pipe below.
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

// A folder on disk counts as Regular here, as the handle's type does not tell it from a file; both
// callers therefore look at the identity's folder flag as well.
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
    // Taken before anything is asked about the file, as settled is judged against this instant.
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
    // Sharing all three kinds of access keeps the read from blocking other programs that write,
    // rename or delete the file. The price is that it can change under the read, which the
    // comparison at the end is there to notice.
    const Handle h(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h.valid()) {
        failWith(out, SourceRead::CannotOpen, ::GetLastError());
        return attempt;
    }
    // Asked again of the handle, since the path may name something else by now than when its
    // attributes were read.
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
    // The open handle shows a write to this file; the path shows another file put in its place,
    // which the handle alone would miss. A path that names nothing now counts as a change, not as
    // a failure.
    attempt.changed = !named || after->size != atOpen->size || out.size != atOpen->size
                      || after->modifiedNs != atOpen->modifiedNs || after->changedNs != atOpen->changedNs
                      || named->volume != after->volume || named->index != after->index;
    // Strictly before: a file stamped at 1000 and read from 1000 on could be written again under
    // the same stamp, so it is not settled.
    attempt.settled = atOpen->modifiedNs < startedAt && atOpen->changedNs < startedAt;
    // The bytes are handed over even when changed is set, so a caller has to look at changed
    // before relying on them.
    out.bytes = std::move(data);
    return attempt;
}

SourceRead readStandardInputOnce()
{
    SourceRead out;
    const HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) {
        // A null handle means the process has no standard input. That is no failed call, so
        // GetLastError() would have nothing to say and a code is supplied.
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
        // Without an identity the read goes on all the same; only the noted times and the reserved
        // room are missing, as they are for a pipe.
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

// Saves read their sources whole here.
bool SourceStream::supported() { return false; }
SourceStream::SourceStream(const QString &path) : m_path(path) {}
SourceStream::~SourceStream() = default;
// Refuses without looking at the path, so this failure says nothing about the file.
SourceRead SourceStream::open(qint64)
{
    SourceRead out;
    out.failure = SourceRead::CannotOpen;
    out.error = err::make(err::PathFileAccess);
    return out;
}
bool SourceStream::seek(qint64) { return false; }
// -1 and not 0, which would pass for the end of an empty file.
qint64 SourceStream::read(char *, qsizetype) { return -1; }
bool SourceStream::asOpened() { return false; }
bool SourceStream::onSharingFileSystem() const { return false; }

} // namespace mw
