/*
 * Keeps a document as a table of pieces, each either a run of untouched source lines or one line
 * of the list's own, so edits change the table and not the source bytes. fromBytes counts the line
 * ends and makes a single piece; edits go through splitAt, which cuts runs so that the lines
 * concerned stand alone. Reads go through locate, which remembers its last position to make
 * walking forward cheap. Copies share everything until detach() gives the one being changed its
 * own table.
 */
#include "format/LineList.h"

#include "base/FString.h"
#include "platform/FileIO.h"
#include "base/MwError.h"

#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace slt {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

} // namespace

// keyword must already be in capitals, as only the line's bytes are raised. An empty keyword is
// found in every line.
bool holdsKeyword(QByteArrayView line, QByteArrayView keyword)
{
    const qsizetype n = keyword.size();
    for (qsizetype i = 0; i + n <= line.size(); ++i) {
        qsizetype k = 0;
        while (k < n && upper(line[i + k]) == keyword[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

namespace {

// The first place in [from, to) where the text, in capitals, reads keyword; -1 for none.
// Keywords end in a sign that has no letter case, so that sign is looked for first.
qsizetype findCapitals(QByteArrayView data, qsizetype from, qsizetype to, QByteArrayView keyword)
{
    // Needs a keyword of at least one byte, since its last byte is read at once.
    const qsizetype n = keyword.size();
    const char last = keyword[n - 1];
    const bool caseless = upper(last) == last && !(last >= 'A' && last <= 'Z');
    const char *const p = data.data();
    // pos runs over places for the keyword's last byte, not its first: from 10 and a length of 4
    // start it at 13, and a hit at 13 means a match at 10.
    qsizetype pos = from + n - 1;
    while (pos < to) {
        const char *hit;
        if (caseless) {
            hit = static_cast<const char *>(std::memchr(p + pos, last, size_t(to - pos)));
            if (!hit)
                return -1;
        } else {
            hit = p + pos;
            if (upper(*hit) != last) {
                ++pos;
                continue;
            }
        }
        const qsizetype end = hit - p; // index of the keyword's last byte
        qsizetype k = 0;
        while (k < n - 1 && upper(p[end - (n - 1) + k]) == keyword[k])
            ++k;
        if (k == n - 1)
            return end - (n - 1);
        pos = end + 1;
    }
    return -1;
}

// A CR LF pair counts in all three fields, so cr + lf - pairs is the number of line ends.
struct LineEnds {
    qsizetype cr = 0, lf = 0, pairs = 0;
};

// CR and LF bytes in [from, to) and the CR LF pairs that start there; p[to] is read. One pass
// with byte-wide counters in blocks they cannot overflow, which vectorises well.
LineEnds countLineEndBytes(const unsigned char *p, qsizetype from, qsizetype to)
{
    LineEnds out;
    for (qsizetype i = from; i < to;) {
        // Each byte adds at most 1 to a counter, so 255 bytes are the most an unsigned char can
        // take before the sums move to the wide totals.
        const qsizetype end = qMin(to, i + 255);
        unsigned char c = 0, l = 0, pr = 0;
        for (; i < end; ++i) {
            const unsigned char isCr = p[i] == '\r';
            c += isCr;
            l += p[i] == '\n';
            // A pair belongs to the range holding its CR, even when the LF lies just past the end.
            // Neighbouring ranges can therefore be counted apart and added up without losing or
            // doubling a pair.
            pr += isCr & (p[i + 1] == '\n');
        }
        out.cr += c;
        out.lf += l;
        out.pairs += pr;
    }
    return out;
}

// The same, in parts counted side by side for a large source: one thread alone reads memory at
// a fraction of the speed several do.
LineEnds countLineEndBytesInParts(const unsigned char *p, qsizetype from, qsizetype to)
{
    // The number of parts grows from two to four, one for each full 4 MiB of size, but not beyond
    // the processor's threads. An 8 MiB text leaves one byte less here, so the division gives 1
    // and the lower bound makes it 2. hardware_concurrency() may report 0, which the bound turns
    // into 1.
    const qsizetype size = to - from;
    // The text is one byte longer: the last one, counted by the caller.
    const qsizetype wanted = qBound(qsizetype(2), size / (LineList::ParallelCountFrom / 2), qsizetype(4));
    const int parts = size + 1 < LineList::ParallelCountFrom
                          ? 1
                          : int(qBound<qsizetype>(1, qsizetype(std::thread::hardware_concurrency()), wanted));
    if (parts == 1)
        return countLineEndBytes(p, from, to);
    std::vector<LineEnds> counts(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(parts)); // nothing to throw once threads run
    const auto partFrom = [&](int i) { return from + size / parts * i; };
    for (int i = 1; i < parts; ++i) {
        // The last part runs to the very end, taking the bytes the division left over.
        const qsizetype a = partFrom(i), b = i + 1 == parts ? to : partFrom(i + 1);
        try {
            // Each thread writes only its own slot of counts, which is never resized, so no lock
            // is needed.
            threads.emplace_back([&counts, p, a, b, i] { counts[size_t(i)] = countLineEndBytes(p, a, b); });
        } catch (const std::system_error &) {
            counts[size_t(i)] = countLineEndBytes(p, a, b); // no thread to be had: counted here
        }
    }
    // The calling thread counts the first part itself, so one thread fewer than parts is started.
    counts[0] = countLineEndBytes(p, from, partFrom(1));
    for (std::thread &t : threads)
        t.join();
    LineEnds out;
    for (const LineEnds &c : counts) {
        out.cr += c.cr;
        out.lf += c.lf;
        out.pairs += c.pairs;
    }
    return out;
}

} // namespace

// A begin at or past the end gives a list with no pieces.
LineList LineList::fromBytes(QByteArray data, qsizetype begin)
{
    LineList list;
    list.m_d = std::make_shared<Data>();
    Data &d = *list.m_d;
    d.source = std::move(data);
    const QByteArrayView src(d.source);
    const qsizetype n = src.size();
    if (begin >= n)
        return list;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(src.data());
    // The last byte is left out of the range because counting looks one byte ahead; it is added by
    // hand below. A final CR LF is still seen as a pair, from its CR.
    const qsizetype last = n - 1;
    const LineEnds ends = countLineEndBytesInParts(p, begin, last);
    qsizetype cr = ends.cr, lf = ends.lf;
    const qsizetype pairs = ends.pairs;
    cr += p[last] == '\r';
    lf += p[last] == '\n';
    d.crlfOnly = cr == pairs && lf == pairs;
    const bool lastEnded = p[n - 1] == '\n' || p[n - 1] == '\r';
    // For "a\r\nb" cr, lf and pairs are each 1, which makes one line end, and the unfinished "b"
    // adds one: two lines.
    d.count = cr + lf - pairs + (lastEnded ? 0 : 1);
    d.pieces.push_back(Piece{begin, n, d.count, -1});
    return list;
}

// Call before any change. It may replace m_d, so references into the old data must not be used for
// the change afterwards. The source bytes stay shared through QByteArray, which runsAgainst relies
// on. The cursor is dropped because the pieces are about to move.
LineList::Data &LineList::detach()
{
    if (!m_d)
        m_d = std::make_shared<Data>();
    else if (m_d.use_count() > 1)
        m_d = std::make_shared<Data>(*m_d);
    m_d->cached = false;
    return *m_d;
}

// index must be below count(), or the walk over the pieces runs past the end.
LineList::Position LineList::locate(qsizetype index) const
{
    const Data &d = *m_d;
    Position at;
    // The cursor can be used as it is only when it is in the right piece and not past the wanted
    // line, since lines are walked forward only.
    if (d.cached && d.cache.first <= index && index < d.cache.first + d.pieces[d.cache.piece].lines
        && d.cache.line <= index - d.cache.first) {
        at = d.cache;
    } else {
        // A later piece is reached from the cached one; going back inside a piece starts again at
        // its beginning, and an index before the cached piece starts at piece 0.
        if (d.cached && d.cache.first <= index) {
            at.piece = d.cache.piece;
            at.first = d.cache.first;
        }
        while (index >= at.first + d.pieces[at.piece].lines) {
            at.first += d.pieces[at.piece].lines;
            ++at.piece;
        }
        at.line = 0;
        at.offset = d.pieces[at.piece].begin;
    }
    // An own piece holds a single line, so only source runs have lines to step over.
    if (d.pieces[at.piece].owned < 0) {
        const QByteArrayView src = sourceView();
        while (at.line < index - at.first) {
            at.offset = mw::lineAt(src, at.offset).next;
            ++at.line;
        }
    }
    d.cache = at;
    d.cached = true;
    return at;
}

// Own lines come back as they are held. Source lines get the pending substitution here, on a copy,
// so the source bytes never change.
QByteArray LineList::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < count());
    const Position at = locate(index);
    const Piece &piece = m_d->pieces[at.piece];
    if (piece.owned >= 0)
        return m_d->owned[size_t(piece.owned)];
    const mw::LineSpan line = mw::lineAt(sourceView(), at.offset);
    const QByteArrayView text = sourceView().sliced(line.begin, line.end - line.begin);
    if (substitutes() && text.contains(QByteArrayView(m_d->search)))
        return mw::Substitute(text, m_d->search, m_d->replacement);
    return text.toByteArray();
}

size_t LineList::splitAt(qsizetype index)
{
    Data &d = detach();
    if (index == d.count) {
        return d.pieces.size();
    }
    const Position at = locate(index);
    if (at.line == 0)
        return at.piece;
    Piece &piece = d.pieces[at.piece];
    // Built before the first half is shortened, because it needs the old end and line count.
    const Piece rest{at.offset, piece.end, piece.lines - at.line, -1};
    piece.end = at.offset;
    piece.lines = at.line;
    d.pieces.insert(d.pieces.begin() + qsizetype(at.piece) + 1, rest);
    d.cached = false;
    return at.piece + 1;
}

void LineList::clear() { m_d.reset(); }

void LineList::append(QByteArray line) { insert(count(), std::move(line)); }

// Takes m_d only after splitAt, which may have put new data in its place.
void LineList::insert(qsizetype index, QByteArray line)
{
    const size_t where = splitAt(index);
    Data &d = *m_d;
    d.owned.push_back(std::move(line));
    d.pieces.insert(d.pieces.begin() + qsizetype(where), Piece{0, 0, 1, qsizetype(d.owned.size() - 1)});
    ++d.count;
    d.cached = false;
}

// The two splits leave the line alone in its piece, which is then erased. Its bytes stay in owned,
// since taking them out would shift the indices other pieces hold.
void LineList::removeAt(qsizetype index)
{
    Q_ASSERT(index >= 0 && index < count());
    const size_t where = splitAt(index);
    splitAt(index + 1);
    Data &d = *m_d;
    d.pieces.erase(d.pieces.begin() + qsizetype(where));
    --d.count;
    d.cached = false;
}

// The second split inserts behind where, so that index stays right. One line takes the place of
// one, so the count does not change.
void LineList::replace(qsizetype index, QByteArray line)
{
    Q_ASSERT(index >= 0 && index < count());
    const size_t where = splitAt(index);
    splitAt(index + 1);
    Data &d = *m_d;
    d.owned.push_back(std::move(line));
    d.pieces[where] = Piece{0, 0, 1, qsizetype(d.owned.size() - 1)};
    d.cached = false;
}

// Removing every line works too: splitAt then returns the number of pieces and all are erased.
void LineList::removeFirst(qsizetype n)
{
    n = qMin(n, count());
    if (n <= 0)
        return;
    const size_t where = splitAt(n);
    Data &d = *m_d;
    d.pieces.erase(d.pieces.begin(), d.pieces.begin() + qsizetype(where));
    d.count -= n;
    d.cached = false;
}

// Each source run is searched as one block, and only a hit is turned into a line number. As the
// keyword holds no CR or LF, a match cannot reach across two lines.
qsizetype LineList::findKeyword(QByteArrayView keyword, qsizetype from) const
{
    if (from >= count() || keyword.isEmpty())
        return -1;
    const Data &d = *m_d;
    const QByteArrayView src = sourceView();
    Position at = locate(from);
    for (size_t p = at.piece; p < d.pieces.size(); ++p) {
        const Piece &piece = d.pieces[p];
        const qsizetype first = at.first;
        at.first += piece.lines;
        if (piece.owned >= 0) {
            if (holdsKeyword(QByteArrayView(d.owned[size_t(piece.owned)]), keyword))
                return first;
            continue;
        }
        // In the first piece the search begins at line `from`; later pieces are searched whole.
        const qsizetype scanFrom = p == at.piece ? at.offset : piece.begin;
        const qsizetype lineFrom = p == at.piece ? at.line : 0;
        const qsizetype hit = findCapitals(src, scanFrom, piece.end, keyword);
        if (hit < 0)
            continue;
        const qsizetype start = mw::lineStartOf(src, scanFrom, hit);
        const qsizetype line = lineFrom + mw::countLineEnds(src, scanFrom, start);
        // Leaves the cursor on the line found, so that at() on the result need not walk to it
        // again.
        d.cache = Position{p, first, line, start};
        d.cached = true;
        return first + line;
    }
    return -1;
}

// Own lines are rewritten now. For source lines only the pair is kept, and at() and sendSource
// apply it when a line is read or written.
void LineList::substituteInEveryLine(QByteArrayView search, QByteArrayView replacement)
{
    Q_ASSERT(search.size() == replacement.size() && !search.isEmpty());
    if (!m_d)
        return;
    Data &d = detach();
    for (QByteArray &line : d.owned)
        if (line.contains(search))
            line = mw::Substitute(line, search, replacement);
    // Source lines change as they are read and written; a second substitution would have to
    // see the first one's result, which only one at a time guarantees.
    if (!d.search.isEmpty() && d.search != search) {
        Q_ASSERT(false);
        return;
    }
    d.search = search.toByteArray();
    d.replacement = replacement.toByteArray();
}

QByteArray LineList::toBytes() const
{
    QByteArray out;
    forEachWrittenPiece([&out](QByteArrayView piece) { out.append(piece); });
    return out;
}

// Costs one pass, not one per line, because locate goes on from the previous line.
QList<QByteArray> LineList::toList() const
{
    QList<QByteArray> out;
    out.reserve(count());
    for (qsizetype i = 0; i < count(); ++i)
        out.append(at(i));
    return out;
}

std::optional<std::vector<LineList::Run>> LineList::runsAgainst(const LineList &base) const
{
    std::vector<Run> runs;
    const auto addOwn = [&runs] {
        if (!runs.empty() && runs.back().own)
            ++runs.back().lines;
        else
            runs.push_back(Run{true, 0, 1});
    };
    if (!m_d)
        return runs;
    const Data &d = *m_d;
    // An empty base has no lines to keep, so only a list made wholly of own lines can be
    // described.
    if (!base.m_d || base.m_d->pieces.empty()) {
        for (const Piece &p : d.pieces) {
            if (p.owned < 0)
                return std::nullopt;
            addOwn();
        }
        return runs;
    }
    const Data &b = *base.m_d;
    // The same address means the same shared buffer, so byte offsets in both lists can be compared
    // directly.
    if (b.pieces.size() != 1 || b.pieces.front().owned >= 0 || b.source.constData() != d.source.constData()
        || b.search != d.search || b.replacement != d.replacement)
        return std::nullopt;
    const QByteArrayView src = sourceView();
    qsizetype byte = b.pieces.front().begin; // where base line `line` starts
    qsizetype line = 0;
    for (const Piece &p : d.pieces) {
        if (p.owned >= 0) {
            addOwn();
            continue;
        }
        // Runs must follow each other in the base's order and lie inside it, because the walk only
        // goes forward.
        if (p.begin < byte || p.end > b.pieces.front().end)
            return std::nullopt;
        // The line ends between the last kept byte and this run are the lines removed from the
        // base: 1 in the example above, which takes line from 3 to 4.
        line += mw::countLineEnds(src, byte, p.begin);
        runs.push_back(Run{false, line, p.lines});
        line += p.lines;
        byte = p.end;
    }
    return runs;
}

// Looks at the whole source, not at the edits; a list without source bytes has no line ends to
// lose.
bool LineList::keepsSourceLineEnds() const
{
    if (!m_d || m_d->source.isEmpty())
        return true;
    return m_d->crlfOnly && m_d->source.endsWith('\n');
}

// Detaches first so that copies keep the origin they had. An empty list has no source to name and
// is left alone.
void LineList::setOrigin(std::optional<mw::SourceOrigin> origin)
{
    if (!m_d)
        return;
    detach().origin = origin ? std::make_shared<const mw::SourceOrigin>(std::move(*origin)) : nullptr;
}

// The pointers are borrowed from the list's data and must not outlive it.
LineList::SourceSpan LineList::sourceSpan() const
{
    if (!m_d)
        return SourceSpan();
    return SourceSpan{m_d->source.constData(), m_d->source.size(), m_d->origin.get()};
}

// Compares the lines as read, so two lists with the same text are equal however their pieces are
// cut.
bool operator==(const LineList &a, const LineList &b)
{
    if (a.count() != b.count())
        return false;
    for (qsizetype i = 0; i < a.count(); ++i)
        if (a.at(i) != b.at(i))
            return false;
    return true;
}

void LineDocument::clear()
{
    m_loaded.clear();
    m_lines.clear();
}

// Both lists share one set of data until m_lines is first edited; detach() then splits them, and
// m_loaded keeps the lines restore() goes back to.
void LineDocument::load(LineList lines)
{
    m_loaded = std::move(lines);
    m_lines = m_loaded;
}

} // namespace slt
