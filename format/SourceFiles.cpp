#include "format/SourceFiles.h"

#include "base/Messages.h"
#include "base/NumberRules.h"
#include "format/ProfileLookup.h"
#include "base/TextLines.h"

#include <optional>

namespace slt {

namespace {

bool refuse(mw::MessageSink &sink, const QString &message)
{
    sink.showMessage(message, mw::MessageKind::Refusal);
    return false;
}

// A refusal whose text names the source already.
bool refuseNaming(mw::MessageSink &sink, const SourceFile &source, const QString &message)
{
    sink.showMessageAbout(sourceDisplayName(source.path), message, mw::MessageKind::Refusal);
    return false;
}

// The first three checks, shared by both sources. nullopt: passed so far.
std::optional<bool> checkMaterialAndLOD(const SourceFile &source, mw::MessageSink &sink,
                                        bool (*acceptable)(qint32), const char *invalidMessage)
{
    // Before any value is looked at: a FIFO or a device is no SLT file, whatever it would yield.
    if (source.read.failure == mw::SourceRead::NotRegular) {
        if (isStandardStream(source.path))
            return refuseNaming(sink, source,
                                QStringLiteral("Error Reading SLT File: standard input is a terminal or a folder; "
                                               "redirect or pipe an SLT file into it"));
        return refuseNaming(sink, source, mw::notRegularFileText(source.path));
    }
    // A file that could not be read, or not as one version, has no values to look at: saying a
    // key is missing would send the user looking in the wrong place.
    switch (source.read.failure) {
    case mw::SourceRead::None:
    case mw::SourceRead::NotRegular:
        break;
    case mw::SourceRead::CannotOpen:
    case mw::SourceRead::ReadFailed:
        return refuseNaming(sink, source,
                            QStringLiteral("Error Reading SLT File: %1: %2")
                                .arg(sourceDisplayName(source.path), source.read.reason));
    case mw::SourceRead::TooLarge:
        return refuseNaming(sink, source,
                            QStringLiteral("Error Reading SLT File: %1 is too large to read (%2)")
                                .arg(source.path, source.read.error.description));
    case mw::SourceRead::Changed:
        return refuseNaming(sink, source, sourceChangedText(source.path));
    }
    if (source.value(MaterialSection, "TextureMap", &sink).isEmpty())
        return refuse(sink, QString::fromLatin1(msg::TextureMapNotFound));
    const QByteArray lods = source.value(LODInfoSection, "NumberOfLOD", &sink);
    if (lods.isEmpty())
        return refuse(sink, QString::fromLatin1(msg::NumberOfLODNotFound));
    // A number too large for 32 bits is as invalid as any other out-of-range count.
    bool valid = false;
    try {
        valid = acceptable(mw::wholeNumberOf(lods));
    } catch (const mw::ErrorException &) {
        valid = false;
    }
    if (!valid)
        return refuse(sink, QString::fromLatin1(invalidMessage));
    return std::nullopt;
}

void readInto(LineDocument &doc, const SourceFile &source, mw::MessageSink &sink, const char *procedure,
              bool fromBlock)
{
    doc.clear();
    mw::trapErrors(sink, procedure, [&] {
        if (source.read.failure != mw::SourceRead::None)
            mw::raise(source.read.error);
        qsizetype begin = 0;
        if (fromBlock) {
            begin = lodBlockStart(source.text());
            if (begin < 0)
                return;
        }
        doc.load(LineList::fromBytes(source.read.bytes, begin));
    });
}

} // namespace

QString sourceChangedText(const QString &path)
{
    return QStringLiteral("Error Reading SLT File: %1 changed while it was being read; another program may still "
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

QByteArray SourceFile::value(QByteArrayView section, QByteArrayView key, mw::MessageSink *sink) const
{
    return mw::GetINIString(section, key, text(), sink);
}

qsizetype lodBlockStart(QByteArrayView text)
{
    const QByteArrayView header("[LOD 0]");
    for (qsizetype from = 0;;) {
        const qsizetype hit = text.sliced(from).indexOf(header);
        if (hit < 0)
            return -1;
        const qsizetype at = from + hit;
        const qsizetype after = at + header.size();
        const bool startsLine = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
        const bool endsLine = after == text.size() || text[after] == '\r' || text[after] == '\n';
        if (startsLine && endsLine)
            return at;
        from = at + 1;
    }
}

bool ValidateFileLOD0(const SourceFile &source, mw::MessageSink &sink)
{
    if (auto failed = checkMaterialAndLOD(
            source, sink, [](qint32 n) { return n >= 1 && n <= 2; }, msg::InvalidNumberOfLOD))
        return *failed;
    return true;
}

bool ValidateFileLOD1(const SourceFile &source, mw::MessageSink &sink)
{
    if (auto failed = checkMaterialAndLOD(
            source, sink, [](qint32 n) { return n == 1; }, msg::InvalidNumberOfLODForLOD1))
        return *failed;
    if (source.value("LOD 0", "NumberOfSurfaces", &sink).isEmpty())
        return refuse(sink, QString::fromLatin1(msg::NumberOfSurfacesNotFound));
    return true;
}

bool ValidateFileLOD0(const QString &path, mw::MessageSink &sink)
{
    return ValidateFileLOD0(SourceFile::load(path), sink);
}

bool ValidateFileLOD1(const QString &path, mw::MessageSink &sink)
{
    return ValidateFileLOD1(SourceFile::load(path), sink);
}

void ReadFileLOD0(LineDocument &lstDataLOD0, const SourceFile &source, mw::MessageSink &sink)
{
    readInto(lstDataLOD0, source, sink, "ReadFileLOD0", false);
}

void ReadFileLOD1(LineDocument &lstDataLOD1, const SourceFile &source, mw::MessageSink &sink)
{
    readInto(lstDataLOD1, source, sink, "ReadFileLOD1", true);
}

void ReadFileLOD0(LineDocument &lstDataLOD0, const QString &path, mw::MessageSink &sink)
{
    ReadFileLOD0(lstDataLOD0, SourceFile::load(path), sink);
}

void ReadFileLOD1(LineDocument &lstDataLOD1, const QString &path, mw::MessageSink &sink)
{
    ReadFileLOD1(lstDataLOD1, SourceFile::load(path), sink);
}

} // namespace slt
