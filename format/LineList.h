#pragma once
// An ordered list of byte lines without line ends: the program's documents.
// A list read from a file is that file's bytes plus the few lines a save changes, so a large file
// costs little more than its own size, copies share it, and the writer sends unchanged stretches
// straight from the file's bytes.

#include "base/TextLines.h"
#include "platform/FileIO.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace slt {

// The line, in capitals, contains keyword (capital letters, digits and signs).
bool holdsKeyword(QByteArrayView line, QByteArrayView keyword);

class LineList {
public:
    LineList() = default;

    // Splits at CR LF, lone CR and lone LF; a line end at the very end adds no empty line.
    // With begin, the list starts at that line start of data. From ParallelCountFrom bytes on,
    // the lines are counted in parts side by side.
    static LineList fromBytes(QByteArray data, qsizetype begin = 0);
    static constexpr qsizetype ParallelCountFrom = qsizetype(8) << 20;

    qsizetype count() const { return m_d ? m_d->count : 0; }
    bool isEmpty() const { return count() == 0; }
    QByteArray at(qsizetype index) const;
    QByteArray lineAt(qsizetype index) const { return at(index); }

    void clear();
    void append(QByteArray line);
    void insert(qsizetype index, QByteArray line);
    void removeAt(qsizetype index);
    // Insert at index, then remove the old line that now stands after it.
    void replace(qsizetype index, QByteArray line);
    // Drops the first n lines (all of them when n is larger than the count).
    void removeFirst(qsizetype n);

    // The first line from `from` on that, in capitals, contains keyword (capital letters, digits
    // and signs, no CR or LF); -1 when none does.
    qsizetype findKeyword(QByteArrayView keyword, qsizetype from = 0) const;
    // Every occurrence of search in every line becomes replacement, of the same length.
    void substituteInEveryLine(QByteArrayView search, QByteArrayView replacement);

    // Every line followed by CR LF.
    QByteArray toBytes() const;
    QList<QByteArray> toList() const;

    // Calls sink(QByteArrayView) with the list as written: every line followed by CR LF, in as
    // few pieces as possible; stretches of unchanged lines come as pieces of the source.
    template <class Sink>
    void forEachWrittenPiece(Sink &&sink) const;

    // How this list was made from base by edits, in order: runs of base's lines kept as they
    // were (own false, starting at base line baseLine) and runs of lines of its own (own true).
    // Costs the number of pieces plus the removed lines' bytes, not the list's size. nullopt
    // when base is not an unedited list sharing this list's source bytes and substitution.
    struct Run {
        bool own = false;
        qsizetype baseLine = 0;
        qsizetype lines = 0;
    };
    std::optional<std::vector<Run>> runsAgainst(const LineList &base) const;
    // True when the list as written gives every source line its own line end back: the source
    // ends every line with CR LF, the last one included.
    bool keepsSourceLineEnds() const;

    // The file the source bytes were read from, whole from its first byte: pieces of the source
    // are its bytes at their place in the source, so a writer may take them from the file.
    void setOrigin(std::optional<mw::SourceOrigin> origin);
    struct SourceSpan {
        const char *bytes = nullptr;
        qsizetype size = 0;
        const mw::SourceOrigin *origin = nullptr; // nullptr when there is none
    };
    SourceSpan sourceSpan() const;

    friend bool operator==(const LineList &a, const LineList &b);
    friend bool operator!=(const LineList &a, const LineList &b) { return !(a == b); }

private:
    // A run of source lines, whole with their line ends, or one line of the list's own.
    struct Piece {
        qsizetype begin = 0;
        qsizetype end = 0;
        qsizetype lines = 0;
        qsizetype owned = -1; // index into owned, or -1 for a run of the source
    };
    struct Position {
        size_t piece = 0;
        qsizetype first = 0;  // index of the piece's first line
        qsizetype line = 0;   // line within the piece
        qsizetype offset = 0; // byte where that line starts
    };
    struct Data {
        QByteArray source;
        bool crlfOnly = true; // every line end in the source is CR LF
        std::vector<Piece> pieces;
        std::vector<QByteArray> owned;
        qsizetype count = 0;
        QByteArray search, replacement;
        std::shared_ptr<const mw::SourceOrigin> origin;
        mutable Position cache;
        mutable bool cached = false;
    };
    // Copies share their lines until one of them is changed. Reading moves a cursor kept in the
    // shared data, so a list and its copies belong to one thread at a time.
    std::shared_ptr<Data> m_d;

    Data &detach();
    Position locate(qsizetype index) const;
    // Makes line index the first line of a piece; returns that piece.
    size_t splitAt(qsizetype index);
    QByteArrayView sourceView() const { return QByteArrayView(m_d->source); }
    bool substitutes() const { return m_d && !m_d->search.isEmpty(); }
    template <class Sink>
    void sendSource(qsizetype from, qsizetype to, Sink &sink) const;
};

// A document as loaded from its source file, and its lines as the last save rewrote them.
// Every save starts again from the loaded lines, so saves can be repeated with new values.
class LineDocument {
public:
    const LineList &lines() const { return m_lines; }
    LineList &lines() { return m_lines; }
    const LineList &loaded() const { return m_loaded; }

    void clear();
    void load(LineList lines);
    // Back to the lines as loaded: drops what the last save changed.
    void restore() { m_lines = m_loaded; }
    qsizetype count() const { return m_lines.count(); }

private:
    LineList m_loaded;
    LineList m_lines;
};

template <class Sink>
void LineList::forEachWrittenPiece(Sink &&sink) const
{
    static const QByteArrayView crlf("\r\n", 2);
    if (!m_d)
        return;
    const QByteArrayView src = sourceView();
    for (const Piece &p : m_d->pieces) {
        if (p.owned >= 0) {
            sink(QByteArrayView(m_d->owned[size_t(p.owned)]));
            sink(crlf);
        } else if (m_d->crlfOnly) {
            sendSource(p.begin, p.end, sink);
            if (p.end > p.begin && src[p.end - 1] != '\n')
                sink(crlf); // the last line had no line end
        } else {
            for (qsizetype pos = p.begin; pos < p.end;) {
                const mw::LineSpan line = mw::lineAt(src, pos);
                sendSource(line.begin, line.end, sink);
                sink(crlf);
                pos = line.next;
            }
        }
    }
}

template <class Sink>
void LineList::sendSource(qsizetype from, qsizetype to, Sink &sink) const
{
    const char *const src = m_d->source.constData();
    if (substitutes()) {
        const QByteArray &search = m_d->search;
        for (;;) {
            const char *hit = mw::findBytes(src + from, to - from, QByteArrayView(search));
            if (!hit)
                break;
            const qsizetype at = hit - src;
            if (at > from)
                sink(QByteArrayView(src + from, at - from));
            sink(QByteArrayView(m_d->replacement));
            from = at + search.size();
        }
    }
    if (to > from)
        sink(QByteArrayView(src + from, to - from));
}

} // namespace slt
