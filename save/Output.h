#pragma once
// Writes line lists out, every line followed by CR LF: to a file that replaces its target only
// once everything was written and reached the disk, so a failed save leaves an existing file as
// it was; to an open descriptor (standard output); into a temporary that a batch publishes
// later; or nowhere, a dry run that only makes sure the target could be written.

#include "base/Outcome.h"
#include "format/LineList.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace mw {
class DurableFile;
} // namespace mw

namespace slt {

// The file was written when the report holds no failure (a notice may say that its folder could
// not be flushed). Outcomes are about path.
mw::Report SaveFileLOD0(const LineList &lstDataLOD0, const QString &path);
mw::Report SaveFileCombined(const LineList &lstDataLOD0, const LineList &lstDataLOD1, const QString &path);

// Any writer's save to path: write fills the open temporary and says whether it finished; only
// then does the file take the target's place. Reported for `procedure`.
mw::Report saveWith(const QString &path, const char *procedure, const std::function<bool(mw::DurableFile &)> &write);

// Both writers: the lists one after the other, reported for `procedure`.
mw::Report writeLists(const std::vector<const LineList *> &lists, const QString &path, const char *procedure);

// The lists to an open descriptor. Every write is checked; a failure is reported for
// `procedure`, about no file.
mw::Report writeListsTo(int descriptor, const std::vector<const LineList *> &lists, const char *procedure);

// The lists into a temporary file beside path, written but not yet flushed to disk nor put in
// the target's place (mw::DurableFile::publish). No file when that failed (the report says why);
// then no temporary is left behind.
mw::Result<std::unique_ptr<mw::DurableFile>> stageLists(const std::vector<const LineList *> &lists,
                                                        const QString &path, const char *procedure);

// The same for any writer: write fills the open temporary and says whether it finished; when it
// did not, no file is given and the temporary goes.
mw::Result<std::unique_ptr<mw::DurableFile>> stageWith(const QString &path, const char *procedure,
                                                       const std::function<bool(mw::DurableFile &)> &write);

// Whether a save to path would get as far as writing: the folder is there and writable, and an
// existing target is a regular file that may be written. Otherwise reported as the save would
// report it.
mw::Report probeOutputTarget(const QString &path, const char *procedure);

// What stands in the way before anything is opened: the target is a folder, or it is new and
// its folder is missing or no folder. Raises it.
void checkTargetFolder(const QString &path);

// The notice of a file saved whose folder could not be flushed.
mw::Outcome folderNotFlushed(const QString &path, const mw::Error &error);

// Gathers short pieces into large blocks, so that a million short lines cost few writes; a long
// piece goes out by itself, after the pieces before it. Raises a failed write.
//
// The system copies written bytes up to twice as slowly when they lie less than half a cache
// line before their place in the file (counted in the file's pages) than when they lie alike:
// a block is placed in memory as it will lie in the file, and a long piece that lies badly goes
// through the block too.
class BlockWriter {
public:
    static constexpr qsizetype Block = qsizetype(1) << 20;
    static constexpr qsizetype DirectFrom = Block / 4;
    static constexpr qsizetype CacheLine = 64;

    explicit BlockWriter(mw::DurableFile &file);
    // Long pieces that lie in these bytes are taken from their file where the file system can
    // share its blocks (mw::DurableFile::writeFrom).
    void addSource(const LineList::SourceSpan &source);
    void write(QByteArrayView piece);
    void flush();

private:
    struct Free {
        void operator()(char *p) const;
    };
    void send(const char *data, qsizetype size);

    mw::DurableFile &m_file;
    std::unique_ptr<char, Free> m_storage; // Block + CacheLine, page-aligned
    char *m_block = nullptr;               // where the block starts: as the next byte lies in the file
    qsizetype m_used = 0;
    qint64 m_written = 0; // bytes handed to the file
    std::vector<LineList::SourceSpan> m_sources;
};

} // namespace slt
