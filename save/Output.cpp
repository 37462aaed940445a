/*
 * Writes line lists in large blocks and decides what becomes of the file they fill. Saving and
 * staging check the target's folder, open a DurableFile and let a callback fill it; then saveWith
 * commits it, while stageWith hands it to the caller unpublished. Writing to a descriptor skips
 * the folder check, and a probe writes nothing. The list writers share writeAll, which sends every
 * piece through one BlockWriter. Errors raised on the way come back as a report through
 * mw::trapErrors.
 */
#include "save/Output.h"

#include "base/FString.h"
#include "platform/FileIO.h"

#include <QFileInfo>

#include <cstring>
#include <new>

namespace slt {

void checkTargetFolder(const QString &path)
{
    const QFileInfo target(path);
    if (target.isDir())
        mw::raise(mw::err::make(mw::err::PathFileAccess, QStringLiteral("is a folder, not a file")));
    // Only a new file has its folder checked, by absolute path, so a bare file name is tested
    // against the current directory.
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

namespace {

void writeAll(mw::DurableFile &file, const std::vector<const LineList *> &lists)
{
    BlockWriter writer(file);
    // All sources are registered before the first piece, since write searches them for every long
    // piece.
    for (const LineList *lines : lists)
        writer.addSource(lines->sourceSpan());
    for (const LineList *lines : lists)
        lines->forEachWrittenPiece([&writer](QByteArrayView piece) { writer.write(piece); });
    // The last block is still in memory here, and the writer's destructor does not send it.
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

namespace {

// The allocation and its deleter must use the same alignment.
constexpr std::align_val_t PageAlignment{4096};

} // namespace

void BlockWriter::Free::operator()(char *p) const { ::operator delete(p, PageAlignment); }

BlockWriter::BlockWriter(mw::DurableFile &file)
    : m_file(file), m_storage(static_cast<char *>(::operator new(size_t(Block + CacheLine), PageAlignment)))
{
    m_block = m_storage.get();
}

void BlockWriter::send(const char *data, qsizetype size)
{
    m_file.write(data, size);
    m_written += size;
}

void BlockWriter::addSource(const LineList::SourceSpan &source)
{
    if (source.origin && source.size > 0)
        m_sources.push_back(source);
}

void BlockWriter::write(QByteArrayView piece)
{
    // Makes room first: a piece below DirectFrom, a quarter of Block, then fits the copy at the
    // end.
    if (m_used + piece.size() > Block)
        flush();
    if (piece.size() >= DirectFrom) {
        // Straight out, after everything that came before it.
        flush();
        for (const LineList::SourceSpan &source : m_sources) {
            // Compared as addresses: the piece may lie in any of the sources, or in none.
            const quintptr at = quintptr(piece.data());
            const quintptr begin = quintptr(source.bytes);
            if (at >= begin && at + quintptr(piece.size()) <= begin + quintptr(source.size)) {
                // Whatever this did not take is written below. The count and the piece's start
                // advance alike, so the skew stays the same.
                const qsizetype done = m_file.writeFrom(*source.origin, qint64(at - begin), piece.data(), piece.size());
                m_written += done;
                piece = piece.sliced(done);
                break;
            }
        }
        if (piece.isEmpty())
            return;
        // How far the piece lies before its file position, modulo 64. With m_written at 100 (36
        // within its line), data at 30 gives 6 and is copied through the block; data at 40 gives
        // 60 and goes out directly.
        const qint64 skew = (m_written - qint64(quintptr(piece.data()))) & (CacheLine - 1);
        if (skew == 0 || skew >= CacheLine / 2) {
            send(piece.data(), piece.size());
            return;
        }
        // The block is empty here, so each part fills it from the start: 2.5 MiB goes out as 1, 1
        // and 0.5 MiB.
        for (qsizetype at = 0; at < piece.size(); at += Block) {
            const qsizetype part = qMin(Block, piece.size() - at);
            std::memcpy(m_block, piece.data() + at, size_t(part));
            m_used = part;
            flush();
        }
        return;
    }
    std::memcpy(m_block + m_used, piece.data(), size_t(piece.size()));
    m_used += piece.size();
}

void BlockWriter::flush()
{
    if (m_used > 0)
        send(m_block, m_used);
    m_used = 0;
    // Computed after send has advanced m_written: at 100 bytes the block starts 36 into the
    // storage. The offset is at most 63, which the extra CacheLine covers.
    m_block = m_storage.get() + (m_written & (CacheLine - 1));
}

mw::Report saveWith(const QString &path, const char *procedure, const std::function<bool(mw::DurableFile &)> &write)
{
    return mw::trapErrors(
        procedure,
        [&](mw::Report &report) {
            checkTargetFolder(path);
            mw::DurableFile file(path);
            file.open();
            // A refusal leaves the report empty, so the caller must learn of it from its own
            // callback.
            if (!write(file))
                return; // never named: nothing is left
            file.commit();
            if (const auto &unflushed = file.folderSyncError())
                report.add(folderNotFlushed(path, *unflushed));
        },
        path);
}

mw::Report writeLists(const std::vector<const LineList *> &lists, const QString &path, const char *procedure)
{
    return saveWith(path, procedure, [&](mw::DurableFile &file) {
        writeAll(file, lists);
        return true;
    });
}

mw::Report SaveFileLOD0(const LineList &lstDataLOD0, const QString &path)
{
    return writeLists({&lstDataLOD0}, path, "SaveFileLOD0");
}

mw::Report SaveFileCombined(const LineList &lstDataLOD0, const LineList &lstDataLOD1, const QString &path)
{
    return writeLists({&lstDataLOD0, &lstDataLOD1}, path, "SaveFileCombined");
}

mw::Report writeListsTo(int descriptor, const std::vector<const LineList *> &lists, const char *procedure)
{
    return mw::trapErrors(procedure, [&](mw::Report &) {
        mw::DurableFile file(descriptor);
        writeAll(file, lists);
        file.commit();
    });
}

mw::Result<std::unique_ptr<mw::DurableFile>> stageWith(const QString &path, const char *procedure,
                                                       const std::function<bool(mw::DurableFile &)> &write)
{
    mw::Result<std::unique_ptr<mw::DurableFile>> out;
    out.report = mw::trapErrors(
        procedure,
        [&](mw::Report &) {
            checkTargetFolder(path);
            auto file = std::make_unique<mw::DurableFile>(path);
            file->open();
            if (!write(*file))
                return;
            file->finishUnflushed();
            // Handed over last: an earlier error or refusal destroys the file with the local
            // pointer and leaves the value empty.
            out.value = std::move(file);
        },
        path);
    return out;
}

mw::Result<std::unique_ptr<mw::DurableFile>> stageLists(const std::vector<const LineList *> &lists,
                                                        const QString &path, const char *procedure)
{
    return stageWith(path, procedure, [&](mw::DurableFile &file) {
        writeAll(file, lists);
        return true;
    });
}

mw::Report probeOutputTarget(const QString &path, const char *procedure)
{
    return mw::trapErrors(
        procedure,
        [&](mw::Report &) {
            // The same first check as in a save, so both report a bad folder alike.
            checkTargetFolder(path);
            mw::DurableFile::checkTarget(path);
        },
        path);
}

} // namespace slt
