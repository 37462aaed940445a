#pragma once
// Small text functions: delimited elements, the file name of a path, substitution.
// Positions are not limited in size: texts of any length work.

#include <QByteArray>
#include <QString>

namespace mw {

// Element n (0 for the first) of text split at delimiter; "" when there is none.
QByteArray GetElement(QByteArrayView text, QByteArrayView delimiter, int element);
QString GetElement(QStringView text, QStringView delimiter, int element);

// The last component of a path. Backslash is the separator; a forward slash counts as one too,
// so native paths of any platform work.
QString GetFileName(const QString &path);

// The folder part of a path as it is written: everything before its last separator, "/" or "\";
// "." when it has none, the separator itself for a file in the root.
QString GetFolderPart(const QString &path);

// Every occurrence of search replaced, searching again from the start after each replacement.
// search must not be empty and replacement must not contain it.
QByteArray Substitute(QByteArrayView text, QByteArrayView search, QByteArrayView replacement);

// 1234567 as "1,234,567", -1234 as "-1,234".
QString groupedNumber(qint64 n);
// n grouped, and the word for one or for several after it: "1 row", "10,000 rows".
QString counted(qint64 n, const char *one, const char *several);

} // namespace mw
