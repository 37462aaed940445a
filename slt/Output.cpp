#include "Output.h"

#include "Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace slt {

namespace {

int openErrorNumber(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return mw::err::PathFileAccess;
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return mw::err::PathNotFound;
    if (!folder.isDir())
        return mw::err::PathFileAccess;
    return mw::err::PermissionDenied;
}

// Collects lines into large blocks, so that a million short lines cost few writes.
class BlockWriter {
public:
    explicit BlockWriter(QSaveFile &file) : m_file(file) { m_block.reserve(Block + 4096); }

    void write(const LineList &lines)
    {
        for (qsizetype i = 0, n = lines.count(); i < n; ++i) {
            const QByteArrayView line = lines.at(i);
            if (line.size() > Block) {
                flush();
                put(line);
                put(QByteArrayView("\r\n", 2));
                continue;
            }
            m_block.append(line);
            m_block.append("\r\n", 2);
            if (m_block.size() >= Block)
                flush();
        }
    }

    void flush()
    {
        if (!m_block.isEmpty())
            put(m_block);
        m_block.resize(0);
    }

private:
    static constexpr qsizetype Block = 1 << 20;

    void put(QByteArrayView bytes)
    {
        if (m_file.write(bytes.constData(), bytes.size()) != bytes.size())
            mw::raise(mw::err::DiskFull);
    }

    QSaveFile &m_file;
    QByteArray m_block;
};

bool writeLists(std::initializer_list<const LineList *> lists, const QString &path,
                mw::MessageSink &sink, const char *procedure)
{
    bool written = false;
    mw::trapErrors(sink, procedure, [&] {
        const QFileInfo target(path);
        // Replacing the file whole would slip past a read-only flag; such a file is refused.
        if (target.exists() && !target.isDir() && !target.isWritable())
            mw::raise(mw::err::PermissionDenied);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            mw::raise(openErrorNumber(path));
        BlockWriter writer(file);
        for (const LineList *lines : lists)
            writer.write(*lines);
        writer.flush();
        if (!file.commit())
            mw::raise(mw::err::DiskFull);
        written = true;
    });
    return written;
}

} // namespace

bool SaveFileLOD0(const LineList &lstDataLOD0, const QString &path, mw::MessageSink &sink)
{
    return writeLists({&lstDataLOD0}, path, sink, "SaveFileLOD0");
}

bool SaveFileCombined(const LineList &lstDataLOD0, const LineList &lstDataLOD1, const QString &path,
                      mw::MessageSink &sink)
{
    return writeLists({&lstDataLOD0, &lstDataLOD1}, path, sink, "SaveFileCombined");
}

} // namespace slt
