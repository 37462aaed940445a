#pragma once
// The per-user settings store. On Windows it is the registry (HKEY_CURRENT_USER\<key path>);
// elsewhere the per-user configuration file that QSettings uses for the key path.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace mw {

constexpr quint32 HKEY_CURRENT_USER_ROOT = 0x80000001u;
constexpr quint32 KEY_QUERY_VALUE_ACCESS = 0x0001u;
constexpr quint32 KEY_ALL_ACCESS_RIGHTS = 0xF003Fu;

// An open key of the store; valid() is false when it could not be opened or created.
struct SettingsKey {
    QString location; // where the key's values live; empty when not open
    bool valid() const { return !location.isEmpty(); }
};

struct CreateKeyResult {
    long resultCode = 0; // 0 for success
    SettingsKey key;
};

// The value's text, or "" when the key or value is missing or cannot be read.
QString GetRegStr(const QString &keyPath, const QString &valueName, quint32 rootKey);

// Writes the value, creating the key when needed. Failures go unnoticed.
void SaveRegStr(const QString &valueName, const QString &value, const QString &keyPath,
                quint32 rootKey);

// Creates or opens the key.
CreateKeyResult CreateRegKey(quint32 rootKey, const QString &keyPath, quint32 access);

// Where a key's values live: the registry path on Windows, a configuration file elsewhere.
// "" when the root is not the current user's.
QString settingsLocation(quint32 rootKey, const QString &keyPath);

// Keeps every key in an INI file under folder instead of the user's own store, on every
// platform; an empty folder goes back to the user's store. For tests.
void redirectSettingsStore(const QString &folder);

} // namespace mw

namespace mw {

// The program's name: window and message box titles, the help file's name, the settings key.
inline const char ApplicationTitle[] = "Meshwright";

// The folder every file dialog opens in: the folder of the last confirmed choice, kept in the
// store as "DefaultDir" under "Software\" + the program's name.
class DefaultFolder {
public:
    // The one the program's windows share.
    static DefaultFolder &forProcess();

    QString path() const { return m_path; }
    operator QString() const { return m_path; }
    // Sets the folder for this run only.
    DefaultFolder &operator=(const QString &path)
    {
        m_path = path;
        return *this;
    }
    friend bool operator==(const DefaultFolder &a, const QString &b) { return a.m_path == b; }

    // The stored folder, or the working folder when none is stored.
    void restore(const QString &applicationName);
    // Sets the folder and stores it.
    void remember(const QString &folder);
    void store() const;

private:
    QString m_applicationName = QString::fromLatin1(ApplicationTitle);
    QString m_path;
};

// The store's key of a program: "Software\" + its name.
inline QString settingsKeyPath(const QString &applicationName)
{
    return QStringLiteral("Software\\") + applicationName;
}

// The LOD 0 sources last opened, newest first, at most eight: the values "RecentFile1" to
// "RecentFile8" beside "DefaultDir" in the program's key. Every call reads the store afresh, so
// running copies of the program share one list and the last change wins.
class RecentFiles {
public:
    static constexpr int MaxCount = 8;

    explicit RecentFiles(const QString &applicationName = QString::fromLatin1(ApplicationTitle))
        : m_keyPath(settingsKeyPath(applicationName))
    {
    }

    QStringList list() const;
    // Puts the file at the top, taking out an earlier entry for it; the oldest past eight drop
    // out. The desktop's own list of recent documents hears of it too (Windows: the jump list).
    void add(const QString &path);
    void remove(const QString &path);
    void clear();

    // Whether two paths name one entry, compared as the platform compares names.
    static bool samePath(const QString &a, const QString &b);

    // Called instead of telling the desktop of a file opened; for tests. An empty function
    // brings the desktop back.
    using ShellHook = std::function<void(const QString &path)>;
    static void setShellForTesting(ShellHook hook);

private:
    void store(const QStringList &paths) const;

    QString m_keyPath;
};

} // namespace mw

namespace mw {

// The language the window speaks, kept in the store as "Language" beside "DefaultDir": a
// language code ("de", "en"), or "" for the system's own.
QString storedLanguage(const QString &applicationName);
void storeLanguage(const QString &applicationName, const QString &language);

} // namespace mw
