#pragma once
// Between the shared part of the file layer (FileIO.cpp) and each platform's implementation.

#include "platform/FileIO.h"

#include <functional>

namespace mw::platform {

// One read of a source file, with what the platform saw of it before and after.
struct ReadAttempt {
    SourceRead read;
    bool changed = false; // the file changed while it was read
    bool settled = false; // its times were older than the read, so a change would have shown
};
ReadAttempt readSourceOnce(const QString &path, qint64 maxSize);
SourceRead readStandardInputOnce();
void pauseMs(int ms);

// The probe of a test, or nullptr.
const SourceReadProbe *readProbe();
const TemporaryPolicy &temporaryPolicy();
// The random part of a temporary's name.
QByteArray temporarySuffix();

// Reads to the end into data with readSome(into, room), which returns the bytes read, 0 at the
// end, or -1 after setting out's failure. data starts as large as the file was and grows only for
// bytes that are really there: a buffer of the file's size is not doubled just to see the end.
// Only bytes read are kept, so a file that shrank meanwhile leaves nothing but its own bytes. A
// test's probe sees every read of a named file (path). False with out's failure set.
bool readToEnd(QByteArray &data, SourceRead &out, qint64 maxSize, const QString &path,
               const std::function<qint64(char *into, qsizetype room)> &readSome);

// A byte that no UTF-8 spells, kept in a path as U+DC80 plus the byte (pathFromNative): a low
// surrogate standing alone. The second half of a character beyond U+FFFF is none.
constexpr char16_t KeptByteBase = 0xdc00;
inline bool isKeptByte(const QString &path, qsizetype i)
{
    const char16_t c = path[i].unicode();
    return c >= KeptByteBase + 0x80 && c <= KeptByteBase + 0xff && (i == 0 || !path[i - 1].isHighSurrogate());
}

// The error for a failure with its number and the system's own words for it; the words are
// added to the description unless the number's own description says the same.
Error systemError(int number, const QString &reason, bool plain);

} // namespace mw::platform
