#pragma once
// Checks a source file before anything is taken from it, and loads a file that passed. A source
// is read once: the checks, the values and the lines all come from the same bytes.

#include "platform/FileIO.h"
#include "format/LineList.h"

#include <QString>

#include "base/Outcome.h"

namespace slt {

// The sections the checks and the value readers look in.
inline const char MaterialSection[] = "Material - 0";
inline const char LODInfoSection[] = "LOD Information";

// The messages of the checks.
namespace msg {
inline const char TextureMapNotFound[] = QT_TRANSLATE_NOOP("Messages", "Error Reading SLT File: TextureMap Not Found");
inline const char NumberOfLODNotFound[] = QT_TRANSLATE_NOOP("Messages", "Error Reading SLT File: NumberOfLOD Not Found");
inline const char InvalidNumberOfLOD[] = QT_TRANSLATE_NOOP("Messages", "Error Reading SLT File: Invalid NumberOfLOD");
inline const char InvalidNumberOfLODForLOD1[] = QT_TRANSLATE_NOOP("Messages", "Error Reading SLT File: Invalid NumberOfLOD for LOD 1");
inline const char NumberOfSurfacesNotFound[] = QT_TRANSLATE_NOOP("Messages", "Error Reading SLT File: NumberOfSurfaces Not Found");
inline const char LOD0HeaderNotFound[] = QT_TRANSLATE_NOOP("Messages", "Error Reading SLT File: [LOD 0] Not Found");
} // namespace msg

// The refusal of a source that kept changing while it was read.
QString sourceChangedText(const QString &path);

// The name that stands for standard input as a source and standard output as the output file.
inline const char StandardStreamName[] = "-";
bool isStandardStream(const QString &path);
// How messages name a file: the path as given, or the stream a "-" stands for.
QString sourceDisplayName(const QString &path);
QString outputDisplayName(const QString &path);

// A source file as read, once. A file that could not be read holds no bytes, so every value
// looked up in it is missing, as for a file that is not there.
struct SourceFile {
    QString path;
    mw::SourceRead read;

    // "-" reads standard input to its end.
    static SourceFile load(const QString &path);
    QByteArrayView text() const { return QByteArrayView(read.bytes); }
    // A value of the file, by the rules of the profile lookup.
    QByteArray value(QByteArrayView section, QByteArrayView key, mw::Report *report = nullptr) const;
};

// Whether the file may be used as the high-detail source: an empty report when it may;
// otherwise the one refusal that says why.
mw::Report ValidateFileLOD0(const SourceFile &source);
// The same for the low-detail source.
mw::Report ValidateFileLOD1(const SourceFile &source);

// The whole file into the document.
mw::Report ReadFileLOD0(LineDocument &lstDataLOD0, const SourceFile &source);
// The file from its exact "[LOD 0]" line on; nothing when it has no such line.
mw::Report ReadFileLOD1(LineDocument &lstDataLOD1, const SourceFile &source);

// Where the level-of-detail block of a LOD 1 source begins: the line that reads exactly
// "[LOD 0]"; -1 when there is none.
qsizetype lodBlockStart(QByteArrayView text);

} // namespace slt
