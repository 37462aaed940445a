#include "save/Output.h"

#include "platform/FileIO.h"
#include "base/Messages.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <memory>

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

} // namespace

void BlockWriter::write(QByteArrayView piece)
{
    if (m_used + piece.size() > Block)
        flush();
    if (piece.size() >= DirectFrom) {
        // Straight out, after everything that came before it.
        flush();
        m_file.write(piece.data(), piece.size());
        return;
    }
    std::memcpy(m_block.get() + m_used, piece.data(), size_t(piece.size()));
    m_used += piece.size();
}

void BlockWriter::flush()
{
    if (m_used > 0)
        m_file.write(m_block.get(), m_used);
    m_used = 0;
}

BlockWriter::BlockWriter(mw::DurableFile &file) : m_file(file), m_block(new char[Block]) {}

bool writeLists(std::initializer_list<const LineList *> lists, const QString &path, mw::MessageSink &sink,
                const char *procedure)
{
    bool written = false;
    mw::trapErrors(sink, procedure, [&] {
        const QFileInfo target(path);
        if (target.isDir() || (!target.exists() && !QFileInfo(target.absolutePath()).isDir()))
            mw::raise(openErrorNumber(path));
        mw::DurableFile file(path);
        file.open();
        BlockWriter writer(file);
        for (const LineList *lines : lists)
            lines->forEachWrittenPiece([&writer](QByteArrayView piece) { writer.write(piece); });
        writer.flush();
        file.commit();
        written = true;
        if (const auto &unflushed = file.folderSyncError())
            sink.showMessageAbout(path, mw::folderNotFlushedText(path, *unflushed), mw::MessageKind::Notice);
    });
    return written;
}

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
