/*
 * Checks SLT source files and loads them into line documents. The two validators share a first
 * round of checks and differ in the LOD counts they accept; a failed check shows one message and
 * yields false. The two readers share a loader that puts the lines into the document after the
 * whole file was read. Neither reader validates, so that step is the caller's.
 */
#include "SourceFiles.h"

#include "Messages.h"
#include "NumberRules.h"
#include "ProfileLookup.h"

#include <optional>

namespace slt {

namespace {

bool refuse(mw::MessageSink &sink, const char *message)
{
    sink.showMessage(QString::fromLatin1(message), mw::MessageKind::Refusal);
    return false;
}

// The first three checks, shared by both sources. nullopt: passed so far.
std::optional<bool> checkMaterialAndLOD(const QString &path, mw::MessageSink &sink,
                                        bool (*acceptable)(qint32), const char *invalidMessage)
{
    // The order of the checks decides which message appears when several things are wrong. An
    // empty value is refused as not found.
    if (mw::GetINIString(MaterialSection, "TextureMap", path, &sink).isEmpty())
        return refuse(sink, msg::TextureMapNotFound);
    const QByteArray lods = mw::GetINIString(LODInfoSection, "NumberOfLOD", path, &sink);
    if (lods.isEmpty())
        return refuse(sink, msg::NumberOfLODNotFound);
    // A number too large for 32 bits is as invalid as any other out-of-range count.
    bool valid = false;
    try {
        valid = acceptable(mw::wholeNumberOf(lods));
    } catch (const mw::ErrorException &) {
        valid = false;
    }
    if (!valid)
        return refuse(sink, invalidMessage);
    return std::nullopt;
}

// The document is cleared before the trapped part, so a failed read leaves it cleared and not with
// the previous file's lines.
void readInto(LineDocument &doc, const QString &path, mw::MessageSink &sink, const char *procedure,
              bool fromBlock)
{
    doc.clear();
    mw::trapErrors(sink, procedure, [&] {
        LineList lines = LineList::fromFile(path);
        if (fromBlock) {
            // The match is exact, case and blanks included. Without such a line first ends at
            // count() and all lines are dropped.
            qsizetype first = 0;
            while (first < lines.count() && lines.at(first) != QByteArrayView("[LOD 0]"))
                ++first;
            lines.removeFirst(first);
        }
        doc.load(std::move(lines));
    });
}

} // namespace

bool ValidateFileLOD0(const QString &path, mw::MessageSink &sink)
{
    // Tests whether the optional holds a value; the value held is the false of a refusal.
    if (auto failed = checkMaterialAndLOD(
            path, sink, [](qint32 n) { return n >= 1 && n <= 2; }, msg::InvalidNumberOfLOD))
        return *failed;
    return true;
}

bool ValidateFileLOD1(const QString &path, mw::MessageSink &sink)
{
    if (auto failed = checkMaterialAndLOD(
            path, sink, [](qint32 n) { return n == 1; }, msg::InvalidNumberOfLODForLOD1))
        return *failed;
    if (mw::GetINIString("LOD 0", "NumberOfSurfaces", path, &sink).isEmpty())
        return refuse(sink, msg::NumberOfSurfacesNotFound);
    return true;
}

void ReadFileLOD0(LineDocument &lstDataLOD0, const QString &path, mw::MessageSink &sink)
{
    readInto(lstDataLOD0, path, sink, "ReadFileLOD0", false);
}

void ReadFileLOD1(LineDocument &lstDataLOD1, const QString &path, mw::MessageSink &sink)
{
    readInto(lstDataLOD1, path, sink, "ReadFileLOD1", true);
}

} // namespace slt
