#pragma once
// What a save would change, as a unified diff of the source's bytes against the output's bytes,
// without writing anything: applied with patch or git apply to a copy of the source, it gives the
// output byte for byte. The changes come from how the rewritten lines were edited out of the
// loaded ones, so a large file whose lines all end in CR LF costs no more than its few edits.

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

// Text as diff and patch read it: lines that end at LF, a CR before it part of the line; the last
// line may have no LF.
class DiffText {
public:
    // The bytes as they are.
    static DiffText bytes(QByteArray data);
    // The lists one after the other as a save writes them: every line followed by CR LF.
    static DiffText written(std::vector<const LineList *> lists);

    qsizetype count() const { return m_count; }
    // Line i with any CR in it, without its LF.
    QByteArray at(qsizetype i) const;
    // False only for a last line without an LF.
    bool ended(qsizetype i) const { return i + 1 < m_count || m_lastEnded; }

private:
    QByteArray m_data;
    std::vector<qsizetype> m_starts; // bytes(): where each line starts
    std::vector<const LineList *> m_lists;
    qsizetype m_count = 0;
    bool m_lastEnded = true;
};

// The changes as unified diff hunks with `context` lines around each ("@@ -l,n +l,n @@", each
// line as its bytes, "\ No newline at end of file" after a last line without an LF), under
// "--- oldName" and "+++ newName"; nothing at all when there are no changes.
QByteArray unifiedDiff(const DiffText &before, const DiffText &after, const std::vector<LineChange> &changes,
                       const QByteArray &oldName, const QByteArray &newName, int context = 3);

// A file name for a diff header, as git and patch read one: as it is, or in double quotes with C
// escapes when it holds blanks, quotes, backslashes or control characters.
QByteArray diffHeaderName(const QByteArray &name);

// What saving the model (after rewriteForSave) to outputPath would change in its LOD 0 source:
// "--- LOD0" and "+++ OUT" as the paths were given, the hunks against the output's exact bytes
// (CR LF line ends, an appended LOD 1 block as added lines). Empty when the output would be the
// source's bytes.
QByteArray saveDiff(const ObjectModel &model, const QString &outputPath, int context = 3);

using mw::groupedNumber;

} // namespace slt
