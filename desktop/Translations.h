#pragma once
// The languages the window speaks. English is the sources' own; every other language is a
// catalogue (meshwright_LANG.qm) in the program's translations folder, with Qt's own
// (qtbase_LANG.qm) for its standard buttons and dialogs where one is found. The command line
// never loads any.

#include <QString>
#include <QStringList>

namespace mw {

// The source language, which needs no catalogue.
inline const char SourceLanguage[] = "en";

// The languages shipped besides English, as codes ("de").
QStringList shippedLanguages();

// The language to speak: the choice when it is English or shipped; otherwise ("" or one not
// shipped) the first of the system's languages (QLocale::uiLanguages(), "de-DE" or "de_DE")
// that is English or shipped; English when none is.
QString resolveLanguage(const QString &choice, const QStringList &systemLanguages);

// Where the program's catalogues may lie, first found first: beside the program (Windows), in
// its data folder (elsewhere), in the build tree.
QStringList translationFolders(const QString &applicationFolder);

// Replaces the catalogues the application has from an earlier call with those of language,
// from the first of folders that holds them; Qt's own also from Qt's translations folder.
// English installs only the plural forms of its counted texts, where found. The default QLocale
// becomes the language's, so that numbers shown follow it. False when the program's catalogue
// was not found or not loaded.
bool installTranslations(const QString &language, const QStringList &folders);

// Installs a catalogue file as the only one, for tests (a pseudo-translation); "" removes it.
bool installCatalogueFile(const QString &path);

} // namespace mw
