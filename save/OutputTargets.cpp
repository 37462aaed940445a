/*
 * Sends line lists to an open descriptor or into a staged temporary, or only checks that a target
 * could be written. Errors raised on the way are caught by mw::trapErrors, which reports to the
 * caller's sink. Both writing paths share writeAll, and both path-based functions start with
 * checkTargetFolder.
 */
#include "save/OutputTargets.h"

#include "platform/FileIO.h"
#include "base/Messages.h"
#include "save/Output.h"

#include <QFileInfo>

namespace slt {

namespace {

// The check writeLists makes before it opens anything, with the same numbers.
void checkTargetFolder(const QString &path)
{
    const QFileInfo target(path);
    if (target.isDir())
        mw::raise(mw::err::PathFileAccess);
    // A target that exists already has a folder, so only a new file needs this check.
    if (!target.exists()) {
        const QFileInfo folder(target.absolutePath());
        if (!folder.exists())
            mw::raise(mw::err::PathNotFound);
        if (!folder.isDir())
            mw::raise(mw::err::PathFileAccess);
    }
}

void writeAll(mw::DurableFile &file, std::initializer_list<const LineList *> lists)
{
    BlockWriter writer(file);
    // No sources are registered with the writer, so long pieces are written from memory and never
    // through writeFrom.
    for (const LineList *lines : lists)
        lines->forEachWrittenPiece([&writer](QByteArrayView piece) { writer.write(piece); });
    writer.flush();
}

} // namespace

bool writeListsTo(int descriptor, std::initializer_list<const LineList *> lists, mw::MessageSink &sink,
                  const char *procedure)
{
    return mw::trapErrors(sink, procedure, [&] {
        mw::DurableFile file(descriptor);
        writeAll(file, lists);
        file.commit();
    });
}

std::unique_ptr<mw::DurableFile> stageLists(std::initializer_list<const LineList *> lists, const QString &path,
                                            mw::MessageSink &sink, const char *procedure)
{
    // Lives outside the lambda so that it is still nullptr when a step raises; it is filled only
    // after finishUnflushed succeeded.
    std::unique_ptr<mw::DurableFile> staged;
    mw::trapErrors(sink, procedure, [&] {
        checkTargetFolder(path);
        auto file = std::make_unique<mw::DurableFile>(path);
        file->open();
        writeAll(*file, lists);
        file->finishUnflushed();
        staged = std::move(file);
    });
    return staged;
}

bool probeOutputTarget(const QString &path, mw::MessageSink &sink, const char *procedure)
{
    return mw::trapErrors(sink, procedure, [&] {
        checkTargetFolder(path);
        mw::DurableFile::checkTarget(path);
    });
}

} // namespace slt
