#include "jobs/SaveDiff.h"

#include "platform/FileIO.h"
#include "object/ObjectModel.h"

namespace slt {

namespace {

// Without a record of the edits: the common head and tail, and one change between them.
std::vector<LineChange> changesByEnds(const LineList &before, const LineList &after)
{
    const qsizetype n = before.count(), m = after.count();
    qsizetype head = 0;
    while (head < n && head < m && before.at(head) == after.at(head))
        ++head;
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
    return c.oldCount > 0 || c.newCount > 0;
}

QByteArray range(qsizetype from, qsizetype count)
{
    // An empty range names the line before it, as diff does.
    const QByteArray start = QByteArray::number(count == 0 ? from : from + 1);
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
    close(before.count());
    return out;
}

QByteArray unifiedDiff(const LineList &before, const LineList &after, const std::vector<LineChange> &changes,
                       const QByteArray &oldName, const QByteArray &newName, int context)
{
    QByteArray out = "--- " + oldName + "\n+++ " + newName + "\n";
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
        out += "@@ -" + range(oldStart, oldLength) + " +" + range(oldStart + delta, oldLength + hunkDelta)
               + " @@\n";
        qsizetype at = oldStart;
        for (size_t i = first; i <= last; ++i) {
            const LineChange &c = changes[i];
            for (; at < c.oldFrom; ++at)
                out += ' ' + before.at(at) + '\n';
            for (qsizetype k = 0; k < c.oldCount; ++k)
                out += '-' + before.at(c.oldFrom + k) + '\n';
            for (qsizetype k = 0; k < c.newCount; ++k)
                out += '+' + after.at(c.newFrom + k) + '\n';
            at = c.oldFrom + c.oldCount;
        }
        for (; at < oldEnd; ++at)
            out += ' ' + before.at(at) + '\n';
        delta += hunkDelta;
        first = last + 1;
    }
    return out;
}

QByteArray saveDiff(const ObjectModel &model, const QString &outputPath, int context)
{
    const LineList &loaded = model.lod0Lines().loaded();
    const LineList &lines = model.lod0Lines().lines();
    // As git names files: a/ and b/ before a relative path, a and b before an absolute one.
    const auto named = [](const char *side, const QString &path) {
        const QByteArray native = mw::nativePath(path);
        return QByteArray(side) + (native.startsWith('/') ? native : '/' + native);
    };
    QByteArray out = unifiedDiff(loaded, lines, lineChanges(loaded, lines), named("a", model.lod0Source().path),
                                 named("b", outputPath), context);
    if (model.lod1State() == 1) {
        const qsizetype count = model.lod1Lines().count();
        out += "+ " + groupedNumber(count).toLatin1() + (count == 1 ? " line" : " lines")
               + " of LOD 1 appended from " + mw::nativePath(sourceDisplayName(model.lod1Source().path))
               + " (every \"LOD 0\" renamed \"LOD 1\")\n";
    }
    if (!loaded.keepsSourceLineEnds() || (model.lod1State() == 1 && !model.lod1Lines().loaded().keepsSourceLineEnds()))
        out += "\\ every line end written as CR LF, the last line's too\n";
    return out;
}

} // namespace slt
