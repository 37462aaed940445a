#pragma once
// What a save would change, as a unified diff, without writing anything. The changes come from
// how the rewritten lines were edited out of the loaded ones, so a large file costs no more than
// its few edits.

#include "base/FString.h"
#include "format/LineList.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace slt {

class ObjectModel;

// oldCount lines of the old list from oldFrom became newCount lines of the new list from newFrom
// (0-based). A line rewritten to what it was is no change.
struct LineChange {
    qsizetype oldFrom = 0;
    qsizetype oldCount = 0;
    qsizetype newFrom = 0;
    qsizetype newCount = 0;
    friend bool operator==(const LineChange &a, const LineChange &b)
    {
        return a.oldFrom == b.oldFrom && a.oldCount == b.oldCount && a.newFrom == b.newFrom
               && a.newCount == b.newCount;
    }
};

// The changes that turn before into after, in order.
std::vector<LineChange> lineChanges(const LineList &before, const LineList &after);

// The changes as unified diff hunks with `context` lines around each ("@@ -l,n +l,n @@", lines
// as their own bytes), under "--- oldName" and "+++ newName" headers; the headers alone when
// nothing changes.
QByteArray unifiedDiff(const LineList &before, const LineList &after, const std::vector<LineChange> &changes,
                       const QByteArray &oldName, const QByteArray &newName, int context = 3);

// What saving the model (after rewriteForSave) to outputPath would change against its LOD 0
// source: "--- a/LOD0" / "+++ b/OUT", the hunks, then one line for an appended LOD 1 block and
// one when the line ends change.
QByteArray saveDiff(const ObjectModel &model, const QString &outputPath, int context = 3);

using mw::groupedNumber;

} // namespace slt
