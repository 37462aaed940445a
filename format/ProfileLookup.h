#pragma once
// Reads one value by section and key from an INI-style file, under the rules of the
// Windows profile-string functions as the SLT format relies on them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace mw {

class Report;

// The longest value a lookup gives back, in bytes; a longer one is cut to it.
constexpr qsizetype MaxProfileValue = 254;

// The value in a file's text, already read, or "" when the section or key is missing, the value
// is empty, or it is exactly "NotFound". Values are cut to MaxProfileValue bytes. Only the first
// matching section is searched.
// Running out of memory is reported into report, when given, in the lookup's own form.
QByteArray GetINIString(QByteArrayView section, QByteArrayView key, QByteArrayView text,
                        Report *report = nullptr);

// The same lookup over lines given one at a time: next(line) puts the next line into line, false
// after the last one. For text held as lines rather than as one text, such as a document.
QByteArray GetINIStringFromLines(QByteArrayView section, QByteArrayView key,
                                 const std::function<bool(QByteArray &)> &next);

// The 1-based number of the line that GetINIString takes the value from; 0 when it finds none.
qsizetype INIKeyLine(QByteArrayView section, QByteArrayView key, QByteArrayView text);
// The 1-based number of the header line of the first section the lookup takes for section; 0
// when there is none.
qsizetype INISectionLine(QByteArrayView section, QByteArrayView text);

// One line as the lookup reads it, blanks around its parts trimmed: a section's header (its name,
// up to "]"), a key with its value (quotes left on), or neither (blank, or text without "=").
struct ProfileLine {
    enum Kind { None, Section, Entry };
    Kind kind = None;
    QByteArrayView text; // the whole line, blanks trimmed
    QByteArrayView name; // the section's name or the key
    QByteArrayView value;
};
ProfileLine readProfileLine(QByteArrayView line);

// Makes the next lookups in that file see its current content. A source is read afresh each
// time it is opened, so there is nothing to discard.
void FlushINICache(const QString &path);

} // namespace mw
