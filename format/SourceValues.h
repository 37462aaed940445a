#pragma once
// The material and LOD values of a source file, read for the window to show.

#include <QByteArray>
#include <QString>
#include <optional>

#include "base/Outcome.h"

namespace slt {

namespace msg {
inline const char NumberOfLODMissing[] = QT_TRANSLATE_NOOP("Messages", "Error Reading the SLT file");
inline const char AutoLOD0NotFound[] = QT_TRANSLATE_NOOP("Messages", "AutoLOD#0 not found.  Using default value...");
inline const char AutoLOD1NotFound[] = QT_TRANSLATE_NOOP("Messages", "AutoLOD#1 not found.  Using default value...");
} // namespace msg

inline const char DefaultAutoLOD0[] = "0.250";
inline const char DefaultAutoLOD1[] = "0.000";

struct SourceFile;

// An AutoLOD value as its field holds it: the three-decimal form of the text's leading number;
// a number too large to hold reads as no number at all, "0.000".
QByteArray autoLODFieldText(QByteArrayView text);

// A colour key line's value from its three channel texts: "R,G,B".
QByteArray colorKeyValue(const QByteArray (&channels)[3]);

// The TextureMap value of "Material - 0".
QByteArray ReadTextureMap(const SourceFile &source);

struct ColorKeyReading {
    bool present = false;      // false: the file has no colour key
    QByteArray elements[3];    // red, green, blue texts as they stand in the file
};
ColorKeyReading ReadColorKeyINI(const SourceFile &source);

// NumberOfLOD as a whole number ("Error Reading the SLT file" first when it is missing, then 0).
// No value when the procedure ended with a run-time error, which its report holds.
mw::Result<qint32> ReadNumberOfLOD(const SourceFile &source);

// The text for the AutoLOD field `which` (0 or 1): the file's value in three-decimal form,
// or the default after the "not found" notice. A value too large to hold gives "0.000".
mw::Result<QByteArray> ReadAutoLODValue(const SourceFile &source, int which);

} // namespace slt
