/*
 * Compares the source as loaded with the output as it would be written and prints the difference
 * as unified diff text. Changes are first found in the model's own lines, then, for a source with
 * other line ends, restated in lines that end at LF, and last joined by an appended block. The
 * printing step takes them as they come, so they must be in ascending order, apart from each
 * other, and counted in the same lines as the two texts they index.
 */
#include "jobs/SaveDiff.h"

#include "base/TextLines.h"
#include "object/ObjectModel.h"
#include "platform/FileIO.h"

#include <cstring>

namespace slt {

namespace {

// Without a record of the edits: the common head and tail, and one change between them.
std::vector<LineChange> changesByEnds(const LineList &before, const LineList &after)
{
    const qsizetype n = before.count(), m = after.count();
    qsizetype head = 0;
    while (head < n && head < m && before.at(head) == after.at(head))
        ++head;
    // The tail stops where the head ended, so no line is counted twice. Before "A A" and after "A"
    // give head 1 and tail 0, hence one old line removed at index 1; without the bound the same
    // "A" would match again and the counts would go negative.
    qsizetype tail = 0;
    while (tail < n - head && tail < m - head && before.at(n - 1 - tail) == after.at(m - 1 - tail))
        ++tail;
    if (head == n && head == m)
        return {};
    return {LineChange{head, n - head - tail, head, m - head - tail}};
}

// Lines replaced by the same lines at either end of a change are no change.
bool trimmed(LineChange &c, const LineList &before, const LineList &after)
{
    while (c.oldCount > 0 && c.newCount > 0 && before.at(c.oldFrom) == after.at(c.newFrom)) {
        ++c.oldFrom;
        ++c.newFrom;
        --c.oldCount;
        --c.newCount;
    }
    while (c.oldCount > 0 && c.newCount > 0
           && before.at(c.oldFrom + c.oldCount - 1) == after.at(c.newFrom + c.newCount - 1)) {
        --c.oldCount;
        --c.newCount;
    }
    // False means the whole change was trimmed away, and the caller then drops it.
    return c.oldCount > 0 || c.newCount > 0;
}

QByteArray range(qsizetype from, qsizetype count)
{
    // An empty range names the line before it, as diff does.
    const QByteArray start = QByteArray::number(count == 0 ? from : from + 1);
    // Indexes count from 0 and the output from 1: from 5 gives "6" for one line, "6,3" for three
    // and "5,0" for none.
    return count == 1 ? start : start + ',' + QByteArray::number(count);
}

} // namespace

std::vector<LineChange> lineChanges(const LineList &before, const LineList &after)
{
    const std::optional<std::vector<LineList::Run>> runs = after.runsAgainst(before);
    if (!runs)
        return changesByEnds(before, after);
    std::vector<LineChange> out;
    qsizetype oldAt = 0, newAt = 0, changeNew = 0;
    const auto close = [&](qsizetype keptFrom) {
        LineChange c{oldAt, keptFrom - oldAt, changeNew, newAt - changeNew};
        if ((c.oldCount > 0 || c.newCount > 0) && trimmed(c, before, after))
            out.push_back(c);
    };
    for (const LineList::Run &run : *runs) {
        if (run.own) {
            newAt += run.lines;
            continue;
        }
        close(run.baseLine);
        oldAt = run.baseLine + run.lines;
        newAt += run.lines;
        changeNew = newAt;
    }
    // Lines removed or added after the last kept run have no run behind them to close the change.
    close(before.count());
    return out;
}

DiffText DiffText::bytes(QByteArray data)
{
    DiffText t;
    t.m_data = std::move(data);
    const char *const p = t.m_data.constData();
    const qsizetype n = t.m_data.size();
    for (qsizetype at = 0; at < n;) {
        t.m_starts.push_back(at);
        const void *lf = std::memchr(p + at, '\n', size_t(n - at));
        at = lf ? static_cast<const char *>(lf) - p + 1 : n;
    }
    t.m_count = qsizetype(t.m_starts.size());
    // Empty data has no lines and counts as ended, so no missing newline is reported for it.
    t.m_lastEnded = n == 0 || p[n - 1] == '\n';
    return t;
}

DiffText DiffText::written(std::vector<const LineList *> lists)
{
    // Only pointers are kept, so the lists must outlive the text made here.
    DiffText t;
    t.m_lists = std::move(lists);
    for (const LineList *l : t.m_lists)
        t.m_count += l->count();
    return t;
}

QByteArray DiffText::at(qsizetype i) const
{
    if (m_lists.empty()) {
        const qsizetype begin = m_starts[size_t(i)];
        qsizetype end = size_t(i) + 1 < m_starts.size() ? m_starts[size_t(i) + 1] : m_data.size();
        if (ended(i))
            --end;
        return m_data.mid(begin, end - begin);
    }
    for (const LineList *l : m_lists) {
        // The lists read as one text: i is reduced by each list passed. The CR is put back because
        // the diff adds only the LF.
        if (i < l->count())
            return l->at(i) + '\r';
        i -= l->count();
    }
    Q_UNREACHABLE();
    return {};
}

QByteArray unifiedDiff(const DiffText &before, const DiffText &after, const std::vector<LineChange> &changes,
                       const QByteArray &oldName, const QByteArray &newName, int context)
{
    if (changes.empty())
        return {};
    QByteArray out = "--- " + oldName + "\n+++ " + newName + "\n";
    const auto line = [&out](char mark, const DiffText &text, qsizetype i) {
        out += mark + text.at(i) + '\n';
        if (!text.ended(i))
            out += "\\ No newline at end of file\n";
    };
    const qsizetype n = before.count();
    qsizetype delta = 0; // new line number minus old line number before the hunk
    for (size_t first = 0; first < changes.size();) {
        // The changes whose context touches or overlaps go into one hunk.
        size_t last = first;
        while (last + 1 < changes.size()
               && changes[last + 1].oldFrom - context
                      <= changes[last].oldFrom + changes[last].oldCount + context)
            ++last;
        const qsizetype oldStart = qMax<qsizetype>(0, changes[first].oldFrom - context);
        const qsizetype oldEnd = qMin(n, changes[last].oldFrom + changes[last].oldCount + context);
        qsizetype hunkDelta = 0;
        for (size_t i = first; i <= last; ++i)
            hunkDelta += changes[i].newCount - changes[i].oldCount;
        const qsizetype oldLength = oldEnd - oldStart;
        // The new side starts at the old start shifted by what earlier hunks added or removed, and
        // its length differs by this hunk's own changes only. Context lines are therefore printed
        // from the old text alone.
        out += "@@ -" + range(oldStart, oldLength) + " +" + range(oldStart + delta, oldLength + hunkDelta)
               + " @@\n";
        qsizetype at = oldStart;
        for (size_t i = first; i <= last; ++i) {
            const LineChange &c = changes[i];
            for (; at < c.oldFrom; ++at)
                line(' ', before, at);
            for (qsizetype k = 0; k < c.oldCount; ++k)
                line('-', before, c.oldFrom + k);
            for (qsizetype k = 0; k < c.newCount; ++k)
                line('+', after, c.newFrom + k);
            at = c.oldFrom + c.oldCount;
        }
        for (; at < oldEnd; ++at)
            line(' ', before, at);
        delta += hunkDelta;
        first = last + 1;
    }
    return out;
}

QByteArray diffHeaderName(const QByteArray &name)
{
    // The cast to unsigned matters: bytes from 0x80 up, as in UTF-8 names, would be negative where
    // char is signed and be taken for control characters.
    bool plain = !name.isEmpty();
    for (const char c : name)
        if (c == ' ' || c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            plain = false;
    if (plain)
        return name;
    QByteArray out = "\"";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (u < 0x20 || u == 0x7f)
                out += '\\' + QByteArray::number(u, 8).rightJustified(3, '0');
            else
                out += c;
        }
    }
    return out + '"';
}

namespace {

// The changes in lines as diff reads them, for a source whose lines do not all end in CR LF.
// A source line stays out of the changes only when the save leaves it as it is and it is also a
// line of its own for diff: it ends in CR LF and starts after an LF. Every other line is
// rewritten, its line end with it, and joins the changes next to it; so every change starts and
// ends where diff's lines do.
std::vector<LineChange> byteChanges(const QByteArray &source, const std::vector<LineChange> &changes,
                                    qsizetype lines, qsizetype newLines)
{
    const QByteArrayView src(source);
    std::vector<qsizetype> diffLine; // for each source line: diff's line it starts in
    std::vector<bool> kept;          // ... and whether it can stay as it is
    diffLine.reserve(size_t(lines) + 1);
    kept.reserve(size_t(lines));
    qsizetype lfs = 0;
    bool afterLF = true;
    for (qsizetype pos = 0; pos < src.size();) {
        const mw::LineSpan span = mw::lineAt(src, pos);
        diffLine.push_back(lfs);
        const bool crlf = span.next - span.end == 2;
        kept.push_back(crlf && afterLF);
        afterLF = span.next > span.end && src[span.next - 1] == '\n';
        lfs += afterLF;
        pos = span.next;
    }
    Q_ASSERT(qsizetype(kept.size()) == lines);
    // A last piece without an LF is still a line for diff.
    const qsizetype total = lfs + (afterLF ? 0 : 1);
    const auto diffLineOf = [&](qsizetype line) { return line < lines ? diffLine[size_t(line)] : total; };

    std::vector<LineChange> merged;
    const auto add = [&merged](const LineChange &c) {
        if (!merged.empty() && merged.back().oldFrom + merged.back().oldCount == c.oldFrom) {
            merged.back().oldCount += c.oldCount;
            merged.back().newCount += c.newCount;
        } else {
            merged.push_back(c);
        }
    };
    qsizetype oldAt = 0, newAt = 0;
    // Outside the changes old and new lines pair one to one, so both counters move together and a
    // line that cannot stay becomes a replacement of one by one.
    const auto keepUpTo = [&](qsizetype to) {
        for (; oldAt < to; ++oldAt, ++newAt)
            if (!kept[size_t(oldAt)])
                add({oldAt, 1, newAt, 1});
    };
    for (const LineChange &c : changes) {
        keepUpTo(c.oldFrom);
        add(c);
        oldAt = c.oldFrom + c.oldCount;
        newAt = c.newFrom + c.newCount;
    }
    keepUpTo(lines);
    Q_ASSERT(newAt == newLines);
    Q_UNUSED(newLines);

    for (LineChange &c : merged) {
        // The end is worked out before oldFrom is overwritten, since it needs the source line
        // number. New line numbers stay as they are.
        const qsizetype end = diffLineOf(c.oldFrom + c.oldCount);
        c.oldFrom = diffLineOf(c.oldFrom);
        c.oldCount = end - c.oldFrom;
    }
    return merged;
}

} // namespace

QByteArray saveDiff(const ObjectModel &model, const QString &outputPath, int context)
{
    const LineList &loaded = model.lod0Lines().loaded();
    const LineList &lines = model.lod0Lines().lines();
    const DiffText after = DiffText::written(model.outputLists());

    std::vector<LineChange> changes = lineChanges(loaded, lines);
    DiffText before;
    if (loaded.keepsSourceLineEnds()) {
        before = DiffText::written({&loaded}); // the source's bytes, line for line
    } else {
        before = DiffText::bytes(model.lod0Source().read.bytes);
        changes = byteChanges(model.lod0Source().read.bytes, changes, loaded.count(), lines.count());
    }
    // An appended LOD 1 block: added lines at the end.
    if (after.count() > lines.count()) {
        // The old position is the end of the text before, in whichever lines it counts. A last
        // change that already reaches that end takes the block in, which keeps the changes from
        // touching.
        const LineChange appended{before.count(), 0, lines.count(), after.count() - lines.count()};
        if (!changes.empty() && changes.back().oldFrom + changes.back().oldCount == appended.oldFrom)
            changes.back().newCount += appended.newCount;
        else
            changes.push_back(appended);
    }
    return unifiedDiff(before, after, changes, diffHeaderName(mw::nativePath(model.lod0Source().path)),
                       diffHeaderName(mw::nativePath(outputPath)), context);
}

} // namespace slt
