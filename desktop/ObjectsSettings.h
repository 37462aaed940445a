#pragma once
// What the Objects window keeps between runs, in the settings store (the registry on Windows)
// under the program's key + "\Objects": the LOD 1 pairing patterns, whether sub-folders are
// listed, the folder last opened, the widths of the table's columns, and the output folder and
// name pattern rows are given unless set otherwise. A value never stored reads as empty, so the
// window takes its own default for it.

#include "desktop/SettingsStore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mw {

struct ObjectsSettings {
    QStringList lod1Patterns;    // empty: none stored
    bool subFolders = false;
    QString lastFolder;
    QList<int> columnWidths;     // in column order; empty: none stored
    QString outputFolder;        // "": beside each source
    QString outputPattern;       // "": none stored

    // The key they live under: "Software\Meshwright\Objects".
    static QString keyPath(const QString &applicationName = QString::fromLatin1(ApplicationTitle));

    static ObjectsSettings load(const QString &applicationName = QString::fromLatin1(ApplicationTitle));
    // Writes every value; failures go unnoticed, as every setting's do.
    void store(const QString &applicationName = QString::fromLatin1(ApplicationTitle)) const;
};

} // namespace mw
