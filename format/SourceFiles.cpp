#include "format/SourceFiles.h"

#include "base/Outcome.h"
#include "base/NumberRules.h"
#include "format/ProfileLookup.h"
#include "base/TextLines.h"

#include <QCoreApplication>


namespace slt {

namespace {

// The checks shared by both sources; a report with the refusal, or an empty one when the file
// passed them. Each refusal is about the source, named as messages name it.
mw::Report checkMaterialAndLOD(const SourceFile &source, bool (*acceptable)(qint32), const char *invalidMessage,
                               const char *invalidReason)
{
    const QString file = sourceDisplayName(source.path);
    // Each of these says the file could not be read as it is: the system's failure.
    const auto naming = [&](const QString &text, const QString &reason) {
        return mw::Report(mw::Outcome::refusalNaming(file, text).because(reason).fromSystem());
    };
    // Before any value is looked at: a FIFO or a device is no SLT file, whatever it would yield.
    // A file that could not be read, or not as one version, has no values to look at: saying a
    // key is missing would send the user looking in the wrong place.
    switch (source.read.failure) {
    case mw::SourceRead::None:
        break;
    case mw::SourceRead::NotRegular:
        if (isStandardStream(source.path))
            return naming(QStringLiteral("Error Reading SLT File: standard input is a terminal or a folder; "
                                         "redirect or pipe an SLT file into it"),
                          QStringLiteral("is a terminal or a folder; redirect or pipe an SLT file into it"));
        return naming(mw::notRegularFileText(source.path), QStringLiteral("is not a regular file"));
    case mw::SourceRead::CannotOpen:
    case mw::SourceRead::ReadFailed:
        return naming(QCoreApplication::translate("Messages", "Error Reading SLT File: %1: %2").arg(file, source.read.reason),
                      source.read.reason);
    case mw::SourceRead::TooLarge:
        return naming(QCoreApplication::translate("Messages", "Error Reading SLT File: %1 is too large to read (%2)")
                          .arg(source.path, QCoreApplication::translate("Errors", source.read.error.description.toUtf8().constData())),
                      QStringLiteral("is too large to read (%1)").arg(source.read.error.description));
    case mw::SourceRead::Changed:
        return naming(sourceChangedText(source.path),
                      QStringLiteral("changed while it was being read; another program may still be writing it"));
    }
    // The lookups themselves may report running out of memory; that comes first.
    mw::Report report;
    const auto refused = [&](const char *text, const QString &reason, qsizetype line = 0) {
        report.add(mw::Outcome::refusal(file, QString::fromLatin1(text)).because(reason).atLine(line));
        return report.about(file);
    };
    if (source.value(MaterialSection, "TextureMap", &report).isEmpty())
        return refused(msg::TextureMapNotFound,
                       QStringLiteral("no TextureMap in [%1]").arg(QLatin1String(MaterialSection)));
    const QByteArray lods = source.value(LODInfoSection, "NumberOfLOD", &report);
    if (lods.isEmpty())
        return refused(msg::NumberOfLODNotFound,
                       QStringLiteral("no NumberOfLOD in [%1]").arg(QLatin1String(LODInfoSection)));
    // A number too large for 32 bits is as invalid as any other out-of-range count.
    bool valid = false;
    try {
        valid = acceptable(mw::wholeNumberOf(lods));
    } catch (const mw::ErrorException &) {
        valid = false;
    }
    if (!valid)
        return refused(invalidMessage,
                       QStringLiteral("NumberOfLOD %1 %2").arg(QString::fromLatin1(lods), QLatin1String(invalidReason)),
                       mw::INIKeyLine(LODInfoSection, "NumberOfLOD", source.text()));
    return report.about(file);
}

mw::Report readInto(LineDocument &doc, const SourceFile &source, const char *procedure, bool fromBlock)
{
    // Cleared before anything can fail, so a failed read leaves an empty document, not the lines
    // of the previous file.
    doc.clear();
    return mw::trapErrors(
        procedure,
        [&](mw::Report &) {
            // Raised inside trapErrors, so a failed read ends up in the report under the caller's
            // procedure name.
            if (source.read.failure != mw::SourceRead::None)
                mw::raise(source.read.error);
            qsizetype begin = 0;
            if (fromBlock) {
                begin = lodBlockStart(source.text());
                // Without a "[LOD 0]" line the document stays empty and no error is raised.
                if (begin < 0)
                    return;
            }
            // Passes the whole bytes with a start position instead of a slice. setOrigin needs
            // source positions to equal file positions: a block starting at byte 120 of the file
            // must also start at 120 in the source, or a writer copying from the file would take
            // the wrong stretch.
            LineList lines = LineList::fromBytes(source.read.bytes, begin);
            // Standard input has no file from which a writer could fetch the bytes again, so these
            // lines carry no origin and are written from memory.
            if (!isStandardStream(source.path))
                lines.setOrigin(mw::originOf(source.path, source.read));
            doc.load(std::move(lines));
        },
        sourceDisplayName(source.path));
}

} // namespace

QString sourceChangedText(const QString &path)
{
    return QCoreApplication::translate("Messages", "Error Reading SLT File: %1 changed while it was being read; another program may still "
                          "be writing it")
        .arg(path);
}

bool isStandardStream(const QString &path) { return path == QLatin1String(StandardStreamName); }

QString sourceDisplayName(const QString &path)
{
    return isStandardStream(path) ? QStringLiteral("standard input") : path;
}

QString outputDisplayName(const QString &path)
{
    return isStandardStream(path) ? QStringLiteral("standard output") : path;
}

SourceFile SourceFile::load(const QString &path)
{
    if (isStandardStream(path))
        return SourceFile{path, mw::readStandardInput()};
    return SourceFile{path, mw::readSourceFile(path)};
}

QByteArray SourceFile::value(QByteArrayView section, QByteArrayView key, mw::Report *report) const
{
    // Each call walks the text again from its start, and the result is a copy independent of this
    // object.
    return mw::GetINIString(section, key, text(), report);
}

qsizetype lodBlockStart(QByteArrayView text)
{
    const QByteArrayView header("[LOD 0]");
    for (qsizetype from = 0;;) {
        // Searches for the exact bytes and then checks that they fill a whole line. In " [LOD
        // 0]\n[LOD 0]\n" the hit at 1 follows a blank and is passed over; the search resumes at 2,
        // finds the header 7 bytes on, and returns 9.
        const qsizetype hit = text.sliced(from).indexOf(header);
        if (hit < 0)
            return -1;
        const qsizetype at = from + hit;
        const qsizetype after = at + header.size();
        const bool startsLine = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
        // The end test comes first because after may equal the size, where reading text[after]
        // would be out of range; at == 0 guards the byte before in the same way.
        const bool endsLine = after == text.size() || text[after] == '\r' || text[after] == '\n';
        if (startsLine && endsLine)
            return at;
        from = at + 1;
    }
}

mw::Report ValidateFileLOD0(const SourceFile &source)
{
    return checkMaterialAndLOD(
        source, [](qint32 n) { return n >= 1 && n <= 2; }, msg::InvalidNumberOfLOD, "is not 1 or 2");
}

mw::Report ValidateFileLOD1(const SourceFile &source)
{
    mw::Report report = checkMaterialAndLOD(
        source, [](qint32 n) { return n == 1; }, msg::InvalidNumberOfLODForLOD1,
        "is not 1: a LOD 1 source holds one level of detail");
    if (report.failed())
        return report;
    const QString file = sourceDisplayName(source.path);
    if (source.value("LOD 0", "NumberOfSurfaces", &report).isEmpty()) {
        report.add(mw::Outcome::refusal(file, QString::fromLatin1(msg::NumberOfSurfacesNotFound))
                       .because(QStringLiteral("no NumberOfSurfaces in [LOD 0]")));
        return report.about(file);
    }
    // The lookup takes "[lod 0]" or "[LOD 0] " for the section, but only the exact line starts the
    // block that is taken: without it the output would declare a level it does not hold.
    if (lodBlockStart(source.text()) < 0) {
        const qsizetype near = mw::INISectionLine("LOD 0", source.text());
        report.add(mw::Outcome::refusal(file, QString::fromLatin1(msg::LOD0HeaderNotFound))
                       .because(QStringLiteral("no line reads exactly [LOD 0] (letter case as shown, no blanks), "
                                               "where the level-of-detail block that is added starts"))
                       .atLine(near));
    }
    return report.about(file);
}

mw::Report ReadFileLOD0(LineDocument &lstDataLOD0, const SourceFile &source)
{
    // A LOD 0 document holds the file from its first line.
    return readInto(lstDataLOD0, source, "ReadFileLOD0", false);
}

mw::Report ReadFileLOD1(LineDocument &lstDataLOD1, const SourceFile &source)
{
    // A LOD 1 document starts at the "[LOD 0]" line; what stands before it in the source is left
    // out of the list.
    return readInto(lstDataLOD1, source, "ReadFileLOD1", true);
}

} // namespace slt
