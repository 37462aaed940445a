#pragma once
// A save in constant memory: of each source only its head is held (what the checks, the values
// and the rewrites look at); the rest is read once through the output's own block, straight to
// the place its bytes take in the output, and written in whole blocks. The output is put in its
// target's place only when every source was, after its last read, still the file whose head was
// read, as it was then.

#include "base/Outcome.h"
#include "format/LineList.h"
#include "format/SourceFiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mw {
class DurableFile;
class SourceStream;
} // namespace mw

namespace slt {

// The start of a source up to the end of the first line after which the lookups of these
// sections have their answer (their first section has ended), the exact "[LOD 0]" line has been
// read and so has the NumberOfSurfaces of section "LOD 0" (or that section's end).
struct SourceHead {
    SourceFile file; // its bytes are the head; the read's size, times and identity the file's
    qint64 size = 0; // bytes in the head
    // Open on the file, for the rest to be read from the same open file.
    std::shared_ptr<mw::SourceStream> stream;
};
// A head of at most HeadLimit bytes; nullopt when the file has none that short, when the system
// cannot stream it, or when it cannot be opened (then it is read whole, which says why).
std::optional<SourceHead> readSourceHead(const QString &path, const QList<QByteArray> &sections);
inline constexpr qint64 HeadLimit = qint64(4) << 20;

// One part of the output: the lines, then the source's bytes from `from` on (none without a
// stream).
struct StreamPart {
    const LineList *lines = nullptr;
    QString path;
    mw::SourceStream *stream = nullptr; // the one its head was read from
    qint64 from = 0;
    qint64 size = 0; // the file's, when its head was read
    bool renameLOD0 = false; // every "LOD 0" in those bytes becomes "LOD 1"
    // Keywords (in capitals) that the rewrites found nowhere in the lines: a line of the rest
    // holding one would have been rewritten, so the stream gives up.
    QList<QByteArray> absentKeywords;
};

struct StreamOutcome {
    enum Kind {
        Written,  // the output is complete
        Changed,  // a source was not as its head was read: read all of them again
        Unsuited, // the rest holds what the stream does not rewrite: save as the whole file does
        ReadFailed,
    };
    Kind kind = Written;
    QString path;        // the source, for Changed and ReadFailed
    mw::SourceRead read; // the failure, for ReadFailed
    qint64 lines = 0;    // lines written
    // Of each part, the lines its source held after the head (0 for a part without a stream):
    // what the checks count of a source they see the head of.
    std::vector<qint64> restLines;
};

// The output block: the source's rest is read into it at its place in the output.
inline constexpr qsizetype StreamBlock = qsizetype(1) << 20;

// As writeLists and stageLists. When the outcome is not Written nothing is left behind and
// the report is empty. writeStreamed asks beforePublish, once the output is complete and before
// it is put in the target's place, whether it goes there: when not, nothing is left either.
mw::Report writeStreamed(const std::vector<StreamPart> &parts, const QString &path, const char *procedure,
                         StreamOutcome &outcome,
                         const std::function<bool(const StreamOutcome &)> &beforePublish = {});
mw::Result<std::unique_ptr<mw::DurableFile>> stageStreamed(const std::vector<StreamPart> &parts,
                                                           const QString &path, const char *procedure,
                                                           StreamOutcome &outcome);

} // namespace slt
