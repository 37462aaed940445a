#pragma once
// Files as the program reads and writes them: a source is a regular file read once, whole;
// an output replaces its target only after every byte reached the disk, keeping the target's
// mode, owner and group.

#include "MwError.h"

#include <QByteArray>
#include <QString>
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
    };
    Failure failure = None;
    Error error;
    QByteArray bytes;
    // What the file was when it was read, to notice another program changing it later.
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
};

// Reads the whole file. Anything that is not a regular file is refused before a byte is read,
// so a FIFO cannot block and a device cannot run on for ever.
SourceRead readSourceFile(const QString &path);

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

// Writes a file beside the target and puts it in the target's place on commit. Until then the
// target stays exactly as it was; a writer destroyed without commit leaves no trace.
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

    // For many files at once: closeUnflushed() closes the written temporary without flushing
    // it; once the caller has flushed the file system it lies on (syncFileSystem), publish()
    // renames it over the target. The caller then flushes the target's folder (syncFolder).
    // Until publish() the target stays as it was.
    void closeUnflushed();
    void publish();
    // The folder the target lies in, as the file system spells it (after open()).
    QByteArray targetFolder() const;

    // Each raises the failure. A folder that cannot be flushed on its file system is no failure.
    static void syncFileSystem(int folderDescriptor);
    static void syncFolder(const QByteArray &folder);

private:
    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
    bool m_ownsFd = true;
    bool m_replacing = false;
    bool m_committed = false;
    unsigned m_mode = 0;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    std::optional<Error> m_folderSyncError;
};

} // namespace mw
