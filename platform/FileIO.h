#pragma once
// The file system as the program uses it, alike on every platform: a source is a regular file
// read once, whole, as one version of it; an output replaces its target only after every byte
// reached the disk, keeping what the target had to keep. Each platform has its implementation,
// one file for each of reading sources, paths, folders and the durable write (SourceReadPosix.cpp
// beside SourceReadWindows.cpp, and so on); nothing else in the program calls the system's file
// functions.

#include "base/MwError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mw {

// More is no SLT file.
inline constexpr qint64 MaxSourceSize = qint64(1) << 34;
// From this size on, where the system allows it, a source's memory is made ready in one go
// before it is read, in huge pages while they come without delay.
inline constexpr qint64 LargeSourceFrom = qint64(2) << 20;

// The bytes as the file system spells a path: the name round-trips whatever its encoding (on
// Windows, whose names are UTF-16, UTF-8).
QByteArray nativePath(const QString &path);
// The path the file system's bytes spell, so that nativePath gives them back. A byte that is no
// text in the local encoding (a Latin-1 name on a UTF-8 system) is kept as a character of its
// own, U+DC80 plus the byte, which only nativePath and shownPath read.
QString pathFromNative(const QByteArray &bytes);
// A path as messages show it: each byte pathFromNative kept, as its Latin-1 character.
QString shownPath(const QString &path);
// The names in a folder as pathFromNative spells them, without "." and ".."; empty when the
// folder cannot be listed.
QStringList folderEntries(const QString &folder);
// An entry of a folder as one listing gives it: what it is comes with the listing where the file
// system says (a link is asked about once, and counts as what it names).
struct FolderEntry {
    enum Kind { File, Folder, Other };
    QString name; // as pathFromNative spells it
    Kind kind = Other;
    bool link = false; // a symbolic link (or, on Windows, a reparse point)
};
// The entries of a folder, without "." and ".."; the system's reason when it cannot be listed.
std::optional<QString> listFolder(const QString &folder, std::vector<FolderEntry> &entries);
// Makes the folder and those above it that are missing; the system's reason when it cannot.
std::optional<QString> makeFolders(const QString &folder);

// What a path names, for a refusal that says what it is.
enum class FileKind { Regular, Folder, Pipe, Device, Socket, Other };

struct SourceRead {
    enum Failure {
        None,
        CannotOpen, // missing, unreadable: error and reason say why
        NotRegular, // a folder, FIFO, device or socket: kind says which
        ReadFailed, // error and reason say why
        TooLarge,   // larger than the limit (size), or more than the memory the process may have
        Changed,    // another program kept changing the file while it was read
    };
    Failure failure = None;
    Error error;
    QString reason; // the system's own words for CannotOpen and ReadFailed ("No such file or directory")
    FileKind kind = FileKind::Regular;
    QByteArray bytes;
    // What the file was when it was read, to notice another program changing it later.
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // of the file's status
    quint64 device = 0;
    quint64 inode = 0;
    // The file's times were older than the read: any later change to it shows in them.
    bool settled = false;
};

// The file a source's bytes were read from, as it was then: a save may share the blocks of that
// file where it is still so (see DurableFile::writeFrom).
struct SourceOrigin {
    QString path;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
};
// The origin of a file read whole, as one version; nullopt for standard input, a failed read,
// or a file whose times might not show a change made later.
std::optional<SourceOrigin> originOf(const QString &path, const SourceRead &read);

// Reads the whole file. Anything that is not a regular file is refused before it is opened, so
// a FIFO cannot block and a device cannot run on for ever; so is a file over maxSize. The bytes
// are one version of the file: when its size, times or identity changed during the read, it is
// read again a few times, and refused as Changed when it does not hold still.
SourceRead readSourceFile(const QString &path, qint64 maxSize = MaxSourceSize);

// Reads standard input to its end: a pipe or a redirected file, read once like any source.
// A terminal is refused, so the program does not sit waiting for typed SLT text.
SourceRead readStandardInput();

// For tests: called after every read of a source file with its path and the bytes read so far,
// so that a test can change the file in the middle; reads ask for at most maxChunk bytes when it
// is set.
struct SourceReadProbe {
    qsizetype maxChunk = 0;
    std::function<void(const QString &path, qint64 got)> afterRead;
};
void setSourceReadProbeForTesting(SourceReadProbe probe);

// A source read piece by piece into the caller's buffer, never mapped, so a file cut short
// meanwhile gives short reads instead of a fault. What the file was at the open is kept, so that
// the caller can tell after its last read whether all it read was one version. Where the system
// gives no such reads (supported() false) the caller reads the file whole instead.
class SourceStream {
public:
    static bool supported();

    explicit SourceStream(const QString &path);
    ~SourceStream();
    SourceStream(const SourceStream &) = delete;
    SourceStream &operator=(const SourceStream &) = delete;

    // Refuses what readSourceFile refuses, with the same failures; otherwise the file's identity
    // (size, times, device, inode), and settled when its times are older than the open.
    SourceRead open(qint64 maxSize = MaxSourceSize);
    // From offset on; false when the file cannot be read from there.
    bool seek(qint64 offset);
    // Bytes read, 0 at the end, -1 with failure() set. A test's probe sees every read.
    qint64 read(char *into, qsizetype room);
    const SourceRead &failure() const { return m_failure; }
    // The file lies on a file system that can share blocks between files (XFS, Btrfs): a save
    // of the whole file shares them where they lie alike instead of copying them.
    bool onSharingFileSystem() const;
    // Still the file opened, as it was then, and the path still names it: the same device,
    // inode, size and times to the nanosecond. False too for a file whose times were not older
    // than the open, whose later change might not show in them, and when the open file cannot
    // say what it is now (then failure() says why).
    bool asOpened();

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_got = 0;
    SourceRead m_opened;
    SourceRead m_failure;
};

// The notice for a file saved in place whose folder could not be flushed.
QString folderNotFlushedText(const QString &path, const Error &error);

// The text that refuses a source that is not a regular file.
QString notRegularFileText(const QString &path);

// True where names that differ only in case name one file (Windows).
bool namesIgnoreCase();

// Which file a path names now, through symbolic links; nullopt when it names none.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool regular = false;
    bool folder = false;
};
std::optional<FileIdentity> identityOf(const QString &path);

// For tests: how temporaries are made. unnamed: an unnamed file where the file system has them;
// suffix: the random part of a named temporary's name.
struct TemporaryPolicy {
    bool unnamed = true;
    std::function<QByteArray()> suffix;
};
void setTemporaryPolicyForTesting(TemporaryPolicy policy);

// A folder that many files are saved into (a batch's outputs): looked up and opened once, and,
// where it is listed, what each of its names is known from one reading of it, so that a save
// into it works relative to the open folder and looks up no name it is about to make.
class Folder {
public:
    enum class Kind { Absent, Link, Regular, Other };
    struct Entry {
        Kind kind = Kind::Absent;
        // The file's identity where it is known without following a link (0: unknown).
        quint64 device = 0;
        quint64 inode = 0;
    };

    // The folder the path names, through its links; nullptr when it cannot be opened. With list,
    // its names are read once for entry(); with keepOpen, it stays open for saves into it.
    static std::shared_ptr<Folder> open(const QString &path, bool list, bool keepOpen);
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // The folder's path through its links.
    const QString &path() const;
    std::optional<quint64> fileSystem() const;
    bool isOpen() const;
    // What name is in the folder: from the listing when it was listed, else as it is now.
    Entry entry(const QString &name) const;
    // Whether the path still names this folder (it was not moved or replaced since it was opened).
    bool isNamedBy(const QString &path) const;
    // Each raises the failure, as DurableFile::syncFolder and syncFileSystem.
    void sync() const;
    void syncFileSystem() const;

    struct Private;

private:
    friend class DurableFile;
    Folder();
    std::unique_ptr<Private> d;
};

// For the saves the calling thread makes while it lives: the target spelled path is name in the
// open folder, which was kind when the caller looked. A DurableFile for that target works
// relative to the folder, and does not look up again a name that was absent; a link, or a folder
// that is not open, is resolved by path as always.
class KnownTarget {
public:
    KnownTarget(const QString &path, std::shared_ptr<Folder> folder, const QString &name, Folder::Kind kind);
    ~KnownTarget();
    KnownTarget(const KnownTarget &) = delete;
    KnownTarget &operator=(const KnownTarget &) = delete;

    struct Data;

private:
    std::unique_ptr<Data> d;
};

// Writes a file beside the target and puts it in the target's place on commit. Until then the
// target stays exactly as it was; a writer destroyed without commit leaves no trace. Where the
// file system allows it the new content goes into an unnamed file that gets its name only once
// it is complete and on disk, just before the rename, so a crash leaves no temporary behind;
// elsewhere it goes into a temporary beside the target, created exclusively.
class DurableFile {
public:
    // Where the system allows it, the disk is set to write what was written every time this
    // much more was written, so that it works while the rest is still being written and the
    // flush at the end waits for the last stretch only.
    static constexpr qint64 WritebackStep = qint64(8) << 20;

    explicit DurableFile(const QString &target);
    // Writes straight to an open descriptor (standard output): nothing to replace.
    explicit DurableFile(int descriptor);
    ~DurableFile();
    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;

    // Each raises the failure as an mw::ErrorException.
    void open();
    void write(const char *data, qsizetype size);
    // For bytes that are those of origin's file from offset `from` on: where the file system
    // shares blocks between files (copy-on-write: XFS with reflink, Btrfs) and the file is still
    // as it was read, the blocks that lie alike in both files are shared instead of written.
    // Returns how many of the bytes, from the first, are in the file now (written as write() does
    // or shared); the caller writes the rest.
    qsizetype writeFrom(const SourceOrigin &origin, qint64 from, const char *data, qsizetype size);
    // Flushes to disk and puts the file in the target's place. The folder is flushed after
    // that; when that fails the save has still happened, and folderSyncError() says why.
    void commit();
    const std::optional<Error> &folderSyncError() const;
    void discard();

    // For many files at once: finishUnflushed() ends the writing (a file that must be flushed
    // by itself is flushed here; one that stays unnamed stays open, holding a descriptor); once
    // the caller has flushed the file system it lies on (syncFileSystem), publish() puts it in
    // the target's place. The caller then flushes the target's folder (syncFolder). Until
    // publish() the target stays as it was.
    void finishUnflushed();
    void publish();
    // The folder the target lies in (after open()).
    QString targetFolder() const;
    // The open folder the file is saved into (KnownTarget); nullptr when it works by path.
    std::shared_ptr<Folder> folder() const;

    // Raises what open() would raise for this target, without making anything: a dry run.
    static void checkTarget(const QString &target);
    // The file system a folder lies on, so that each is flushed once; nullopt when unknown.
    static std::optional<quint64> fileSystemOf(const QString &folder);
    // Each raises the failure. Where files can only be flushed one by one, finishUnflushed did
    // it and syncFileSystem has nothing left to do. A folder that cannot be flushed on its file
    // system is no failure.
    static void syncFileSystem(const QString &folder);
    static void syncFolder(const QString &folder);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace mw
