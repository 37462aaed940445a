#pragma once
// A folder on a file system that shares blocks between files: an XFS image with reflink in a
// temporary folder, mounted through a loop device, unmounted and removed again at the end.
// Needs root, a loop device and mkfs.xfs (Debian package xfsprogs); reason() says which is
// missing when it could not be made.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#ifdef __linux__
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <fcntl.h>
#endif

#include <optional>
#include <vector>

namespace cowtest {

class CopyOnWriteFolder {
public:
    CopyOnWriteFolder()
    {
#ifndef __linux__
        m_reason = QStringLiteral("the image is mounted through a Linux loop device");
        return;
#else
        if (::geteuid() != 0) {
            m_reason = QStringLiteral("needs root to mount an image");
            return;
        }
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.xfs"));
        if (mkfs.isEmpty()) {
            m_reason = QStringLiteral("mkfs.xfs is not installed (tools/dev.sh installs xfsprogs)");
            return;
        }
        const QString image = m_dir.filePath(QStringLiteral("xfs.img"));
        m_mount = m_dir.filePath(QStringLiteral("mnt"));
        QDir().mkpath(m_mount);
        QFile file(image);
        // XFS takes no less than 300 MiB; the image is sparse, so it costs little disk.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(320) << 20)) {
            m_reason = QStringLiteral("cannot make the image");
            return;
        }
        file.close();
        if (!run(mkfs, {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("reflink=1"), image})
            || !run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, m_mount}))
            return;
        m_mounted = true;
#endif
    }
    ~CopyOnWriteFolder()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {m_mount});
    }
    CopyOnWriteFolder(const CopyOnWriteFolder &) = delete;
    CopyOnWriteFolder &operator=(const CopyOnWriteFolder &) = delete;

    bool ready() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path(const QString &name) const { return m_mount + QLatin1Char('/') + name; }

private:
    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.start(program, arguments);
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return true;
        m_reason = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }

    QTemporaryDir m_dir;
    QString m_mount;
    QString m_reason;
    bool m_mounted = false;
};

#ifdef __linux__
// The extents of the file's bytes from start for length, at most count of them (FIEMAP); none
// when the file system does not say.
inline std::optional<std::vector<struct fiemap_extent>> extentsOf(const QString &path, quint64 start, quint64 length,
                                                                  unsigned count)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::vector<char> buffer(sizeof(struct fiemap) + count * sizeof(struct fiemap_extent));
    auto *map = reinterpret_cast<struct fiemap *>(buffer.data());
    map->fm_start = start;
    map->fm_length = length;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = count;
    const bool said = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0;
    ::close(fd);
    if (!said)
        return std::nullopt;
    return std::vector<struct fiemap_extent>(map->fm_extents, map->fm_extents + map->fm_mapped_extents);
}
#endif

// Where on the device the byte at offset lies; -1 when the file system does not say.
inline qint64 physicalAt(const QString &path, qint64 offset)
{
#ifndef __linux__
    Q_UNUSED(path);
    Q_UNUSED(offset);
    return -1;
#else
    const auto extents = extentsOf(path, quint64(offset), 1, 1);
    if (!extents || extents->size() != 1)
        return -1;
    const struct fiemap_extent &e = extents->front();
    return qint64(e.fe_physical + (quint64(offset) - e.fe_logical));
#endif
}

// Bytes of the file that lie in blocks it shares with another file; -1 when the file system
// does not say.
inline qint64 sharedBytes(const QString &path)
{
#ifndef __linux__
    Q_UNUSED(path);
    return -1;
#else
    const auto extents = extentsOf(path, 0, FIEMAP_MAX_OFFSET, 512);
    if (!extents)
        return -1;
    qint64 shared = 0;
    for (const struct fiemap_extent &e : *extents)
        if (e.fe_flags & FIEMAP_EXTENT_SHARED)
            shared += qint64(e.fe_length);
    return shared;
#endif
}

} // namespace cowtest
