#pragma once
// SLT files are single-byte text. Every byte maps to one character and back,
// so a value shown in the window and written again keeps its bytes.

#include <QByteArray>
#include <QString>

namespace mw {

inline QString textFromBytes(QByteArrayView bytes) { return QString::fromLatin1(bytes); }
inline QByteArray bytesFromText(const QString &text) { return text.toLatin1(); }

} // namespace mw
