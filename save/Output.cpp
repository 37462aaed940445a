#include "save/Output.h"

#include "base/FString.h"
#include "platform/FileIO.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace slt {

namespace {

// What stands in the way before anything is opened: the target is a folder, or it is new and
// its folder is missing or no folder.
void checkTargetFolder(const QString &path)
{
    const QFileInfo target(path);
    if (target.isDir())
        mw::raise(mw::err::make(mw::err::PathFileAccess, QStringLiteral("is a folder, not a file")));
    if (!target.exists()) {
        const QFileInfo folder(target.absolutePath());
        // The folder as the path names it.
        const QString named = mw::GetFolderPart(path);
        if (!folder.exists())
            mw::raise(mw::err::make(mw::err::PathNotFound, QStringLiteral("the folder %1 does not exist").arg(named)));
        if (!folder.isDir())
            mw::raise(mw::err::make(mw::err::PathFileAccess, QStringLiteral("%1 is not a folder").arg(named)));
    }
}

void writeAll(mw::DurableFile &file, std::initializer_list<const LineList *> lists)
{
    BlockWriter writer(file);
    for (const LineList *lines : lists)
        lines->forEachWrittenPiece([&writer](QByteArrayView piece) { writer.write(piece); });
    writer.flush();
}

} // namespace

mw::Outcome folderNotFlushed(const QString &path, const mw::Error &error)
{
    return mw::Outcome::noticeNaming(path, mw::folderNotFlushedText(path, error))
        .because(QStringLiteral("saved, but its folder could not be flushed to disk (%1): after a crash the file "
                                "could still show its old content")
                     .arg(error.reason.isEmpty() ? error.description : error.reason));
}

BlockWriter::BlockWriter(mw::DurableFile &file) : m_file(file), m_block(new char[Block]) {}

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

mw::Report writeLists(std::initializer_list<const LineList *> lists, const QString &path, const char *procedure)
{
    return mw::trapErrors(
        procedure,
        [&](mw::Report &report) {
            checkTargetFolder(path);
            mw::DurableFile file(path);
            file.open();
            writeAll(file, lists);
            file.commit();
            if (const auto &unflushed = file.folderSyncError())
                report.add(folderNotFlushed(path, *unflushed));
        },
        path);
}

mw::Report SaveFileLOD0(const LineList &lstDataLOD0, const QString &path)
{
    return writeLists({&lstDataLOD0}, path, "SaveFileLOD0");
}

mw::Report SaveFileCombined(const LineList &lstDataLOD0, const LineList &lstDataLOD1, const QString &path)
{
    return writeLists({&lstDataLOD0, &lstDataLOD1}, path, "SaveFileCombined");
}

mw::Report writeListsTo(int descriptor, std::initializer_list<const LineList *> lists, const char *procedure)
{
    return mw::trapErrors(procedure, [&](mw::Report &) {
        mw::DurableFile file(descriptor);
        writeAll(file, lists);
        file.commit();
    });
}

mw::Result<std::unique_ptr<mw::DurableFile>> stageLists(std::initializer_list<const LineList *> lists,
                                                        const QString &path, const char *procedure)
{
    mw::Result<std::unique_ptr<mw::DurableFile>> out;
    out.report = mw::trapErrors(
        procedure,
        [&](mw::Report &) {
            checkTargetFolder(path);
            auto file = std::make_unique<mw::DurableFile>(path);
            file->open();
            writeAll(*file, lists);
            file->finishUnflushed();
            out.value = std::move(file);
        },
        path);
    return out;
}

mw::Report probeOutputTarget(const QString &path, const char *procedure)
{
    return mw::trapErrors(
        procedure,
        [&](mw::Report &) {
            checkTargetFolder(path);
            mw::DurableFile::checkTarget(path);
        },
        path);
}

} // namespace slt
