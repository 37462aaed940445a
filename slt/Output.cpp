/*
 * Puts one or two line lists into an output file. Both entry points hand their lists to a shared
 * helper, which opens a QSaveFile, feeds it through a block buffer, flushes the buffer and
 * commits. A step that fails raises a run-time error, and the surrounding trap ends the save
 * there, so the commit is reached only after the writes and the flush succeeded.
 */
#include "Output.h"

#include "Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <memory>

namespace slt {

namespace {

// Called after a failed open to find the reason from the file system. The order matters: the path
// itself being a folder is tested before its parent, and a denied permission is what remains when
// no test fits.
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

// Collects short pieces into large blocks, so that a million short lines cost few writes.
class BlockWriter {
public:
    explicit BlockWriter(QSaveFile &file) : m_file(file), m_block(new char[Block]) {}

    void write(const LineList &lines)
    {
        lines.forEachWrittenPiece([this](QByteArrayView piece) {
            if (m_used + piece.size() > Block)
                flush();
            if (piece.size() >= Block / 4) {
                put(piece.constData(), piece.size());
                return;
            }
            std::memcpy(m_block.get() + m_used, piece.constData(), size_t(piece.size()));
            m_used += piece.size();
        });
    }

    // Has to be called once more after the last write, since no destructor does it and the bytes
    // still in the block would be lost.
    void flush()
    {
        if (m_used > 0)
            put(m_block.get(), m_used);
        m_used = 0;
    }

private:
    static constexpr qsizetype Block = 1 << 20;

    void put(const char *bytes, qsizetype size)
    {
        // A short write and the -1 of a failed one both differ from size.
        if (m_file.write(bytes, size) != size)
            mw::raise(mw::err::DiskFull);
    }

    QSaveFile &m_file;
    std::unique_ptr<char[]> m_block;
    qsizetype m_used = 0;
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
        // QSaveFile moves its temporary file over the target here. A raise before this point
        // destroys the uncommitted object, and the target keeps its old bytes.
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
