/*
 * Chooses the window's language and swaps the application's translation catalogues to match.
 * resolveLanguage settles on a code, translationFolders lists where to look, and
 * installTranslations loads the files. The installed translators are kept in one process-wide
 * list, which each install call empties before it fills it again.
 */
#include "desktop/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace mw {

namespace {

// Qt keeps only a pointer to an installed translator, so this list owns the objects for as long as
// they are in use.
std::vector<std::unique_ptr<QTranslator>> &installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

// Each translator is taken out of the application before clear() destroys it.
void removeInstalled()
{
    for (const auto &t : installed())
        QCoreApplication::removeTranslator(t.get());
    installed().clear();
}

// Stops at the first folder whose file both loads and installs; a translator that fails is freed
// at the end of its round. QTranslator adds ".qm" to the name itself.
bool load(const QString &baseName, const QStringList &folders)
{
    for (const QString &folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(baseName, folder) && QCoreApplication::installTranslator(translator.get())) {
            installed().push_back(std::move(translator));
            return true;
        }
    }
    return false;
}

} // namespace

QStringList shippedLanguages() { return QString::fromLatin1(MW_LANGUAGES).split(QLatin1Char(';'), Qt::SkipEmptyParts); }

// With only "de" shipped, an empty choice and system languages "fr-FR", "de_AT" give "de": "fr" is
// passed over and "de_AT" is cut at the underscore.
QString resolveLanguage(const QString &choice, const QStringList &systemLanguages)
{
    const QString english = QString::fromLatin1(SourceLanguage);
    const QStringList shipped = shippedLanguages();
    if (choice == english || shipped.contains(choice))
        return choice;
    for (const QString &tag : systemLanguages) {
        const QString code = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (code == english || shipped.contains(code))
            return code;
    }
    return english;
}

QStringList translationFolders(const QString &applicationFolder)
{
    const QDir dir(applicationFolder);
    return {dir.filePath(QStringLiteral("translations")),
            QDir::cleanPath(dir.filePath(QStringLiteral("../share/meshwright/translations"))),
            QDir::cleanPath(dir.filePath(QStringLiteral("../translations")))};
}

bool installTranslations(const QString &language, const QStringList &folders)
{
    removeInstalled();
    // Numbers as the language writes them ("%L1", "%Ln", QLocale()): 1,234.5 or 1.234,5.
    QLocale::setDefault(QLocale(language));
    if (language == QLatin1String(SourceLanguage)) {
        // Only the plural forms of the counted texts ("1 row", "2 rows"); without them the
        // sources' own forms ("1 row(s)") show.
        load(QStringLiteral("meshwright_") + language, folders);
        return true;
    }
    // Only this result is reported; a missing Qt catalogue leaves standard buttons untranslated
    // but is no failure.
    const bool ours = load(QStringLiteral("meshwright_") + language, folders);
    // Qt's own: Debian keeps it in Qt's folder, the Windows package beside ours.
    load(QStringLiteral("qtbase_") + language,
         QStringList(folders) << QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return ours;
}

// The earlier catalogues are gone even when the new file fails to load. The default locale stays
// as it was.
bool installCatalogueFile(const QString &path)
{
    removeInstalled();
    if (path.isEmpty())
        return true;
    const QFileInfo file(path);
    return load(file.completeBaseName(), {file.absolutePath()});
}

} // namespace mw
