#pragma once
// A folder of objects as the Objects window lists it: every SLT file that can be a LOD 0 source,
// with the LOD 1 source its name suggests, and the output name a pattern gives it. One listing
// of each folder is all that is read, so that a mod of thousands of objects lists quickly.

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

namespace slt {

// The names a LOD 1 source may have beside NAME.slt; NAME stands for the LOD 0 source's base name.
QStringList defaultLOD1Patterns(); // {"NAME_low.slt", "NAME_lod1.slt", "NAME.lod1.slt", "NAME_1.slt"}
inline const char DefaultOutputPattern[] = "NAME_final.slt";

// Why a pattern cannot be used (no NAME, a folder part, not ending ".slt"), or nullopt.
std::optional<QString> namePatternProblem(const QString &pattern);

// The pattern with NAME replaced by the LOD 0 source's base name (its file name without ".slt"), in
// outputFolder ("" beside the source; a relative folder is taken from the source's).
QString outputPathFor(const QString &lod0, const QString &outputFolder, const QString &pattern);

struct FolderScanOptions {
    bool subFolders = false;
    QStringList lod1Patterns = defaultLOD1Patterns();
    QString outputPattern = QString::fromLatin1(DefaultOutputPattern); // another file's output: not listed
    QString outputFolder; // where the outputs go, as outputPathFor takes it ("" beside the source)
};

struct FoundObject {
    QString lod0; // absolute, clean path
    QString lod1; // the LOD 1 source the names suggest; "" none
};

// Every ".slt" file (any letter case) below folder, in path order, as a LOD 0 source unless the names
// pair it as another file's LOD 1 source or name it another file's output. Ends early when *stop.
// Sub-folders reached through a link are not entered. A folder that cannot be listed is left out;
// problems, when given, gets a sentence for each ("/a/b cannot be listed: Permission denied").
std::vector<FoundObject> scanFolder(const QString &folder, const FolderScanOptions &options,
                                    const std::atomic<bool> *stop = nullptr, QStringList *problems = nullptr);

// The LOD 1 source the patterns suggest for lod0 among existing files; "" none.
QString suggestedLOD1(const QString &lod0, const QStringList &patterns);

} // namespace slt
