#pragma once
// Writes the documents to an output file, every line followed by CR LF. The target is replaced
// only once everything was written and reached the disk, so a failed save leaves an existing
// file as it was.

#include "format/LineList.h"

#include <QString>
#include <initializer_list>
#include <memory>

namespace mw {
class DurableFile;
class MessageSink;
} // namespace mw

namespace slt {

// True when the file was written; a failure has been reported.
bool SaveFileLOD0(const LineList &lstDataLOD0, const QString &path, mw::MessageSink &sink);
bool SaveFileCombined(const LineList &lstDataLOD0, const LineList &lstDataLOD1, const QString &path,
                      mw::MessageSink &sink);

// Both writers: the lists one after the other, reported for `procedure`.
bool writeLists(std::initializer_list<const LineList *> lists, const QString &path, mw::MessageSink &sink,
                const char *procedure);

// Gathers short pieces into large blocks, so that a million short lines cost few writes; a long
// piece goes out by itself, after the pieces before it. Raises a failed write.
class BlockWriter {
public:
    static constexpr qsizetype Block = qsizetype(1) << 20;
    static constexpr qsizetype DirectFrom = Block / 4;

    explicit BlockWriter(mw::DurableFile &file);
    void write(QByteArrayView piece);
    void flush();

private:
    mw::DurableFile &m_file;
    std::unique_ptr<char[]> m_block;
    qsizetype m_used = 0;
};

} // namespace slt
