#pragma once
// Where lines end in SLT text: at CR LF, a lone CR or a lone LF. The line reader and the profile
// lookup both split here, so a value looked up and the line a save rewrites are the same line.

#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>

namespace mw {

struct LineSpan {
    qsizetype begin = 0; // first byte of the line
    qsizetype end = 0;   // one past its last byte, before the line end
    qsizetype next = 0;  // first byte after the line end
};

// The line that starts at pos (pos < data.size()).
inline LineSpan lineAt(QByteArrayView data, qsizetype pos)
{
    const char *const p = data.data();
    const qsizetype n = data.size();
    const void *hit = nullptr;
    // The first CR or LF: look for LF first, then for a CR before it.
    const void *lf = std::memchr(p + pos, '\n', size_t(n - pos));
    const qsizetype lfAt = lf ? static_cast<const char *>(lf) - p : n;
    hit = std::memchr(p + pos, '\r', size_t(lfAt - pos));
    if (!hit) {
        if (!lf)
            return {pos, n, n};
        return {pos, lfAt, lfAt + 1};
    }
    const qsizetype crAt = static_cast<const char *>(hit) - p;
    const qsizetype after = crAt + 1;
    return {pos, crAt, (after < n && p[after] == '\n') ? after + 1 : after};
}

// Line ends in [from, to), where to is a line start or the end: CR LF counts once.
inline qsizetype countLineEnds(QByteArrayView data, qsizetype from, qsizetype to)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(data.data());
    qsizetype cr = 0, lf = 0, pairs = 0;
    for (qsizetype i = from; i < to; ++i) {
        cr += p[i] == '\r';
        lf += p[i] == '\n';
    }
    for (qsizetype i = from; i + 1 < to; ++i)
        pairs += (p[i] == '\r') & (p[i + 1] == '\n');
    return cr + lf - pairs;
}

// The first place of needle (not empty) in [data, data + size), or nullptr.
inline const char *findBytes(const char *data, qsizetype size, QByteArrayView needle)
{
#if defined(__GLIBC__)
    return static_cast<const char *>(::memmem(data, size_t(size), needle.data(), size_t(needle.size())));
#else
    const qsizetype at = QByteArrayView(data, size).indexOf(needle);
    return at < 0 ? nullptr : data + at;
#endif
}

// The start of the line that holds pos, looking no further back than floor.
inline qsizetype lineStartOf(QByteArrayView data, qsizetype floor, qsizetype pos)
{
    const char *const p = data.data();
    for (qsizetype i = pos; i > floor; --i)
        if (p[i - 1] == '\r' || p[i - 1] == '\n')
            return i;
    return floor;
}

} // namespace mw
