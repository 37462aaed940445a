#pragma once
// Files as the program reads and writes them: a source is a regular file read once, whole;
// an output replaces its target only after every byte reached the disk, keeping the target's
// mode, owner and group.

#include "MwError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace mw {

// The error for a failed system call: the program's error number, with the system's own reason
// in the description ("Disk full: No space left on device").
Error errorFromErrno(int errnum);

// The bytes as the file system spells a path: the name round-trips whatever its encoding.
QByteArray nativePath(const QString &path);

struct SourceRead {
    enum Failure {
        None,
        CannotOpen, // missing, unreadable: error says why
        NotRegular, // a folder, FIFO, device or socket
        ReadFailed, // error says why
        TooLarge,
        Changed,    // another program kept changing the file while it was read
    };
    Failure failure = None;
    Error error;
    QString reason; // the system's own words for CannotOpen and ReadFailed ("No such file or directory")
    QByteArray bytes;
    // What the file was when it was read, to notice another program changing it later.
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // of the file's status (ctime)
    quint64 device = 0;
    quint64 inode = 0;
};

// Reads the whole file. Anything that is not a regular file is refused before a byte is read,
// so a FIFO cannot block and a device cannot run on for ever. The bytes are one version of the
// file: when its size, times or identity changed during the read, it is read again a few
// times, and refused as Changed when it does not hold still.
SourceRead readSourceFile(const QString &path);

// For tests: called after every read() of a source file with its path and the bytes read so
// far, so that a test can change the file in the middle; reads ask for at most maxChunk bytes
// when it is set.
struct SourceReadProbe {
    qsizetype maxChunk = 0;
    std::function<void(const QString &path, qint64 got)> afterRead;
};
void setSourceReadProbeForTesting(SourceReadProbe probe);

// Reads standard input to its end: a pipe or a redirected file, read once like any source.
// A terminal is refused, so the program does not sit waiting for typed SLT text.
SourceRead readStandardInput();

// The notice for a file saved in place whose folder could not be flushed.
QString folderNotFlushedText(const QString &path, const Error &error);

// The text that refuses a source that is not a regular file.
QString notRegularFileText(const QString &path);

// Which file a path names now, through symbolic links; nullopt when it names none.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool regular = false;
};
std::optional<FileIdentity> identityOf(const QString &path);

// For tests: how temporaries are made. unnamed: an unnamed file (O_TMPFILE) where the file
// system has them; suffix: the random part of a named temporary's name.
struct TemporaryPolicy {
    bool unnamed = true;
    std::function<QByteArray()> suffix;
};
void setTemporaryPolicyForTesting(TemporaryPolicy policy);

// Writes a file beside the target and puts it in the target's place on commit. Until then the
// target stays exactly as it was; a writer destroyed without commit leaves no trace. Where the
// file system allows it the new content goes into an unnamed file that gets its name only once
// it is complete and on disk, just before the rename, so a crash leaves no temporary behind;
// elsewhere it goes into a hidden temporary, created exclusively, beside the target.
class DurableFile {
public:
    explicit DurableFile(const QString &target);
    ~DurableFile();
    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;

    // Each raises the failure as an mw::ErrorException.
    void open();
    void write(const char *data, qsizetype size);
    // Flushes to disk and renames the file over the target. The folder is flushed after that;
    // when that fails the save has still happened, and folderSyncError() says why.
    void commit();
    const std::optional<Error> &folderSyncError() const { return m_folderSyncError; }
    void discard();

    // Writes straight to an open descriptor (standard output): nothing to replace.
    static constexpr int NoDescriptor = -1;
    explicit DurableFile(int descriptor);

    // For many files at once: finishUnflushed() ends the writing without flushing (a named
    // temporary is closed, its close checked; an unnamed one stays open, holding a descriptor);
    // once the caller has flushed the file system it lies on (syncFileSystem), publish() names
    // and renames it over the target. The caller then flushes the target's folder (syncFolder).
    // Until publish() the target stays as it was.
    void finishUnflushed();
    void publish();
    // The folder the target lies in, as the file system spells it (after open()).
    QByteArray targetFolder() const;

    // Each raises the failure. A folder that cannot be flushed on its file system is no failure.
    static void syncFileSystem(int folderDescriptor);
    static void syncFolder(const QByteArray &folder);

private:
    QByteArray newTemporaryName() const;
    void nameUnnamed();
    void closeChecked();

    QByteArray m_target;
    QByteArray m_temp; // the named temporary; empty while the file has no name
    int m_fd = -1;
    bool m_ownsFd = true;
    bool m_unnamed = false;
    bool m_replacing = false;
    bool m_committed = false;
    unsigned m_mode = 0;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    std::optional<Error> m_folderSyncError;
};

} // namespace mw
