#include "desktop/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace mw {

namespace {

QString &redirectFolder()
{
    static QString folder;
    return folder;
}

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

void redirectSettingsStore(const QString &folder) { redirectFolder() = folder; }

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
    const QString organization = parts.takeFirst();
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, organization,
                          parts.join(QLatin1Char('/')));
    return probe.fileName();
#endif
}

QString GetRegStr(const QString &keyPath, const QString &valueName, quint32 rootKey)
{
    const QString location = settingsLocation(rootKey, keyPath);
    if (location.isEmpty())
        return {};
    if (storeIsFile() && !QFileInfo::exists(location))
        return {};
    const QSettings store(location, storeFormat());
    if (store.status() != QSettings::NoError || !store.contains(valueName))
        return {};
    return store.value(valueName).toString();
}

CreateKeyResult CreateRegKey(quint32 rootKey, const QString &keyPath, quint32 access)
{
    Q_UNUSED(access);
    CreateKeyResult result;
    const QString location = settingsLocation(rootKey, keyPath);
    if (location.isEmpty()) {
        result.resultCode = ErrorFileNotFound;
        return result;
    }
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

void DefaultFolder::restore(const QString &applicationName)
{
    m_applicationName = applicationName;
    const QString stored = GetRegStr(QStringLiteral("Software\\") + applicationName, QStringLiteral("DefaultDir"),
                                     HKEY_CURRENT_USER_ROOT);
    // A stored folder is taken as it is, even one that no longer exists.
    m_path = stored.isEmpty() ? QDir::toNativeSeparators(QDir::currentPath()) : stored;
}

void DefaultFolder::remember(const QString &folder)
{
    m_path = folder;
    store();
}

void DefaultFolder::store() const
{
    SaveRegStr(QStringLiteral("DefaultDir"), m_path, QStringLiteral("Software\\") + m_applicationName,
               HKEY_CURRENT_USER_ROOT);
}

} // namespace mw

namespace mw {

QString storedLanguage(const QString &applicationName)
{
    return GetRegStr(QStringLiteral("Software\\") + applicationName, QStringLiteral("Language"),
                     HKEY_CURRENT_USER_ROOT);
}

void storeLanguage(const QString &applicationName, const QString &language)
{
    SaveRegStr(QStringLiteral("Language"), language, QStringLiteral("Software\\") + applicationName,
               HKEY_CURRENT_USER_ROOT);
}

} // namespace mw
