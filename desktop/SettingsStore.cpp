/*
 * Turns registry-style key paths into a registry path, a per-user configuration file or a
 * redirected INI file, and reads and writes text values there through a QSettings opened for each
 * call. settingsLocation and storeFormat both look at the same process-wide redirect folder, so
 * place and format stay in step. The dialog folder, the recent files and the language are built on
 * GetRegStr and SaveRegStr. Of these only the dialog folder is held in memory, so it reflects the
 * store only after restore().
 */
#include "desktop/SettingsStore.h"

#include "platform/FileIO.h"
#include "platform/RecentDocuments.h"
#include "platform/UserRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace mw {

namespace {

QString &redirectFolder()
{
    static QString folder;
    return folder;
}

// Has to make the same test as settingsLocation, which names an ".ini" file exactly when a
// redirect folder is set.
QSettings::Format storeFormat()
{
    return redirectFolder().isEmpty() ? QSettings::NativeFormat : QSettings::IniFormat;
}

// The registry needs no folder; a settings file may not exist yet.
bool storeIsFile()
{
#ifdef Q_OS_WIN
    return storeFormat() == QSettings::IniFormat;
#else
    return true;
#endif
}

// Windows error codes, so callers see the same results on every platform.
constexpr long ErrorFileNotFound = 2;
constexpr long ErrorAccessDenied = 5;

} // namespace

// Moves nothing: values already saved stay where they were, and a DefaultFolder keeps its path
// until its next restore().
void redirectSettingsStore(const QString &folder) { redirectFolder() = folder; }

// Empty parts are skipped, so leading or doubled backslashes do not change the place. Redirected
// to "/tmp/t", "Software\Meshwright" becomes "/tmp/t/Software/Meshwright.ini".
QString settingsLocation(quint32 rootKey, const QString &keyPath)
{
    if (rootKey != HKEY_CURRENT_USER_ROOT || keyPath.isEmpty())
        return {};
    QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    if (!redirectFolder().isEmpty())
        return QDir(redirectFolder()).filePath(parts.join(QLatin1Char('/')) + QStringLiteral(".ini"));
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_CURRENT_USER\\") + parts.join(QLatin1Char('\\'));
#else
    // "Software\Meshwright" is the program's own file in the user's configuration folder.
    if (parts.size() > 1 && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // The size test above leaves at least one part to take, so a lone "Software" is itself the
    // organization. "Software\Meshwright\View" gives organization "Meshwright" and application
    // "View".
    const QString organization = parts.takeFirst();
    // Opened only to learn the file name QSettings would choose; nothing is written through it.
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, organization,
                          parts.join(QLatin1Char('/')));
    return probe.fileName();
#endif
}

// A missing value and a stored empty one both come back as "", so callers cannot tell them apart;
// RecentFiles relies on this to empty a slot.
QString GetRegStr(const QString &keyPath, const QString &valueName, quint32 rootKey)
{
    const QString location = settingsLocation(rootKey, keyPath);
    if (location.isEmpty())
        return {};
    // QSettings makes the key it is opened on: a key that is not there holds no value.
#ifdef Q_OS_WIN
    if (storeIsFile() ? !QFileInfo::exists(location) : !userRegistryKeyExists(keyPath))
        return {};
#else
    if (storeIsFile() && !QFileInfo::exists(location))
        return {};
#endif
    const QSettings store(location, storeFormat());
    if (store.status() != QSettings::NoError || !store.contains(valueName))
        return {};
    return store.value(valueName).toString();
}

// Works out where the key lives and, for a file store, makes the folder around it. The file or
// registry key itself appears only when SaveRegStr writes a value.
CreateKeyResult CreateRegKey(quint32 rootKey, const QString &keyPath, quint32 access)
{
    Q_UNUSED(access);
    CreateKeyResult result;
    const QString location = settingsLocation(rootKey, keyPath);
    if (location.isEmpty()) {
        result.resultCode = ErrorFileNotFound;
        return result;
    }
    // mkpath also succeeds when the folder is already there, so only a folder that cannot be made
    // ends here.
    if (storeIsFile() && !QDir().mkpath(QFileInfo(location).absolutePath())) {
        result.resultCode = ErrorAccessDenied;
        return result;
    }
    result.key.location = location;
    return result;
}

void SaveRegStr(const QString &valueName, const QString &value, const QString &keyPath, quint32 rootKey)
{
    const CreateKeyResult created = CreateRegKey(rootKey, keyPath, KEY_ALL_ACCESS_RIGHTS);
    if (created.resultCode != 0 || !created.key.valid())
        return;
    QSettings store(created.key.location, storeFormat());
    store.setValue(valueName, value);
    store.sync(); // a failed write goes unnoticed, as it should
}

} // namespace mw

#include <QDir>

namespace mw {

DefaultFolder &DefaultFolder::forProcess()
{
    static DefaultFolder folder;
    return folder;
}

// Also fixes the program name under which later store() calls write. The working folder taken as a
// fallback is not saved until store() or remember() is called.
void DefaultFolder::restore(const QString &applicationName)
{
    m_applicationName = applicationName;
    const QString stored =
        GetRegStr(settingsKeyPath(applicationName), QStringLiteral("DefaultDir"), HKEY_CURRENT_USER_ROOT);
    // A stored folder is taken as it is, even one that no longer exists.
    m_path = stored.isEmpty() ? QDir::toNativeSeparators(QDir::currentPath()) : stored;
}

// The member is set first because store() writes whatever m_path holds.
void DefaultFolder::remember(const QString &folder)
{
    m_path = folder;
    store();
}

void DefaultFolder::store() const
{
    SaveRegStr(QStringLiteral("DefaultDir"), m_path, settingsKeyPath(m_applicationName), HKEY_CURRENT_USER_ROOT);
}

} // namespace mw

namespace mw {

namespace {

QString recentValueName(int n) { return QStringLiteral("RecentFile%1").arg(n); }

// Gives one spelling per file: with working folder "/work", "a/../b.txt" becomes "/work/b.txt".
// Symbolic links are not followed, so a link and its target remain two entries.
QString entryPath(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

RecentFiles::ShellHook &shellHook()
{
    static RecentFiles::ShellHook hook;
    return hook;
}

} // namespace

void RecentFiles::setShellForTesting(ShellHook hook) { shellHook() = std::move(hook); }

bool RecentFiles::samePath(const QString &a, const QString &b)
{
    return QString::compare(entryPath(a), entryPath(b), namesIgnoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive)
           == 0;
}

// Slots are read in order, so the newest of several repeats stays: A, empty, A, B gives A, B.
QStringList RecentFiles::list() const
{
    // A store edited by hand may hold gaps and repeats; neither shows.
    QStringList paths;
    for (int n = 1; n <= MaxCount; ++n) {
        const QString path = GetRegStr(m_keyPath, recentValueName(n), HKEY_CURRENT_USER_ROOT);
        if (path.isEmpty())
            continue;
        const bool known = std::any_of(paths.cbegin(), paths.cend(), [&](const QString &p) { return samePath(p, path); });
        if (!known)
            paths << path;
    }
    return paths;
}

// Works on the list as stored now. With eight other entries the prepended list has nine, and
// store() writes only the first eight, which drops the oldest.
void RecentFiles::add(const QString &path)
{
    const QString entry = entryPath(path);
    QStringList paths = list();
    paths.removeIf([&](const QString &p) { return samePath(p, entry); });
    paths.prepend(entry);
    store(paths);
    if (shellHook())
        shellHook()(entry);
    else
        addToRecentDocuments(entry);
}

// The store is rewritten only when an entry went; the rewrite also closes the gap it left.
void RecentFiles::remove(const QString &path)
{
    QStringList paths = list();
    if (paths.removeIf([&](const QString &p) { return samePath(p, path); }) > 0)
        store(paths);
}

void RecentFiles::clear() { store({}); }

void RecentFiles::store(const QStringList &paths) const
{
    // Every slot is written: a shorter list empties the ones after it.
    for (int n = 1; n <= MaxCount; ++n)
        SaveRegStr(recentValueName(n), n <= paths.size() ? paths.at(n - 1) : QString(), m_keyPath,
                   HKEY_CURRENT_USER_ROOT);
}

} // namespace mw

namespace mw {

QString storedLanguage(const QString &applicationName)
{
    return GetRegStr(QStringLiteral("Software\\") + applicationName, QStringLiteral("Language"),
                     HKEY_CURRENT_USER_ROOT);
}

// Storing "" has the same effect on reading as storing nothing: storedLanguage returns "", the
// system's own language.
void storeLanguage(const QString &applicationName, const QString &language)
{
    SaveRegStr(QStringLiteral("Language"), language, QStringLiteral("Software\\") + applicationName,
               HKEY_CURRENT_USER_ROOT);
}

} // namespace mw
