// Files and settings as Windows has them: a replaced file keeps its attributes and creation
// time (ReplaceFileW), a read-only target and one that another program holds open without
// sharing are refused with the system's reason and kept byte for byte, paths longer than 260
// characters, with backslashes, drive letters and the \\?\ and \\.\ prefixes, names in any
// script, Ctrl+C and Ctrl+Break, the settings and the recent files in the registry, the shell's
// recent documents, and the programs' icon and version. Built for Windows only.

#include "desktop/SettingsStore.h"
#include "format/SourceFiles.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "platform/RecentDocuments.h"
#include "save/Output.h"
#include "TestSupport.h"
#include "mw_version.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <string>

using mwtest::entriesOf;

namespace {

const QByteArray kOld = "[Material - 0]\r\nTextureMap=keep.tga\r\n[LOD Information]\r\nNumberOfLOD=1\r\n";

std::wstring wide(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

using mwtest::systemText;

QString report(const char *procedure, const QString &description)
{
    return QStringLiteral("Unexpected error in %1: %2").arg(QLatin1String(procedure), description);
}

struct Saved {
    bool written;
    QStringList messages;
};

Saved save(const QString &path, const slt::LineList &lines = mwtest::lineList({"new", "lines"}))
{
    const mw::Report report = slt::SaveFileLOD0(lines, path);
    return {report.ok(), report.texts()};
}

Saved dryRun(const QString &path)
{
    const mw::Report report = slt::probeOutputTarget(path, "SaveFileLOD0");
    return {report.ok(), report.texts()};
}

DWORD attributesOf(const QString &path) { return ::GetFileAttributesW(wide(path).c_str()); }

// --- Replacing ----------------------------------------------------------------------------------

// The new content takes the old file's place; the file keeps its attributes and the time it was
// made, as the same file edited in place would.
TEST(WindowsSave, ReplacedFileKeepsItsAttributesAndCreationTime)
{
    mwtest::TempFolder dir;
    const QString target = dir.write(QStringLiteral("out.slt"), kOld);
    ASSERT_TRUE(::SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    FILETIME made;
    {
        SYSTEMTIME t{};
        t.wYear = 2001;
        t.wMonth = 2;
        t.wDay = 3;
        t.wHour = 4;
        ASSERT_TRUE(::SystemTimeToFileTime(&t, &made));
        const HANDLE h = ::CreateFileW(wide(target).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(::SetFileTime(h, &made, nullptr, nullptr));
        ::CloseHandle(h);
    }
    WIN32_FILE_ATTRIBUTE_DATA before;
    ASSERT_TRUE(::GetFileAttributesExW(wide(target).c_str(), GetFileExInfoStandard, &before));
    const bool keepsCreationTimes = ::CompareFileTime(&before.ftCreationTime, &made) == 0;
    if (!keepsCreationTimes)
        mwtest::skipCase("creation time", "the file system keeps no creation time a program can set (wine on Linux)");
    const Saved r = save(target);
    EXPECT_TRUE(r.written) << r.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mwtest::readBytes(target), QByteArray("new\r\nlines\r\n"));
    EXPECT_TRUE(attributesOf(target) & FILE_ATTRIBUTE_HIDDEN);
    WIN32_FILE_ATTRIBUTE_DATA after;
    ASSERT_TRUE(::GetFileAttributesExW(wide(target).c_str(), GetFileExInfoStandard, &after));
    if (keepsCreationTimes) {
        EXPECT_EQ(::CompareFileTime(&after.ftCreationTime, &made), 0);
    }
    EXPECT_EQ(entriesOf(dir.path(QString())), QStringList{QStringLiteral("out.slt")});
}

// --- Refused targets ----------------------------------------------------------------------------

// Another program that holds a file open and shares it with nobody, until this goes.
class HeldByAnotherProgram {
public:
    explicit HeldByAnotherProgram(const QString &path)
    {
        m_process.start(QStringLiteral(MW_HOLD_FILE), {QDir::toNativeSeparators(path)});
        m_holding = m_process.waitForStarted() && m_process.waitForReadyRead(10000)
                    && m_process.readLine().trimmed() == "held";
    }
    ~HeldByAnotherProgram()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    bool holding() const { return m_holding; }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    bool m_holding = false;
};

// Each refusal says why, in the save and in a dry run alike; the old file keeps its bytes and
// nothing is left beside it. Once the obstacle is gone the save goes through.
TEST(WindowsSave, TargetThatIsReadOnlyOrHeldOpenIsKept)
{
    const QString denied = QStringLiteral("Permission denied ( 70)");
    const QString held = QStringLiteral("Permission denied: ") + systemText(ERROR_SHARING_VIOLATION) + QStringLiteral(" ( 70)");
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only attribute" : "held open by another program");
        mwtest::TempFolder dir;
        const QString target = dir.write(QStringLiteral("out.slt"), kOld);
        {
            std::unique_ptr<HeldByAnotherProgram> holder;
            if (readOnly) {
                ASSERT_TRUE(::SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_READONLY));
            } else {
                holder = std::make_unique<HeldByAnotherProgram>(target);
                ASSERT_TRUE(holder->holding()) << holder->errors().constData();
            }
            const QString expected = report("SaveFileLOD0", readOnly ? denied : held);
            const Saved dry = dryRun(target);
            EXPECT_FALSE(dry.written);
            EXPECT_EQ(dry.messages, QStringList{expected});
            const Saved r = save(target);
            EXPECT_FALSE(r.written);
            EXPECT_EQ(r.messages, QStringList{expected});
            if (readOnly) {
                EXPECT_TRUE(attributesOf(target) & FILE_ATTRIBUTE_READONLY);
            }
        }
        EXPECT_EQ(mwtest::readBytes(target), kOld);
        EXPECT_EQ(entriesOf(dir.path(QString())), QStringList{QStringLiteral("out.slt")});
        ::SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_TRUE(save(target).written);
        EXPECT_EQ(mwtest::readBytes(target), QByteArray("new\r\nlines\r\n"));
    }
}

// A held source is not read and says why; a folder that does not exist is no folder to save in.
TEST(WindowsSave, HeldSourceAndMissingFolderGiveTheirReasons)
{
    mwtest::TempFolder dir;
    const QString source = dir.write(QStringLiteral("source.slt"), kOld);
    {
        HeldByAnotherProgram holder(source);
        ASSERT_TRUE(holder.holding()) << holder.errors().constData();
        const mw::SourceRead read = mw::readSourceFile(source);
        EXPECT_EQ(read.failure, mw::SourceRead::CannotOpen);
        EXPECT_EQ(read.reason, systemText(ERROR_SHARING_VIOLATION));
    }
    const Saved r = save(dir.path(QStringLiteral("no\\such\\folder\\out.slt")));
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.messages, QStringList{report("SaveFileLOD0", QStringLiteral("Path not found ( 76)"))});
}

// --- Paths ----------------------------------------------------------------------------------------

// Far beyond the old limit of 260 characters: made, replaced and read again, with nothing left
// beside it.
TEST(WindowsPaths, LongerThan260Characters)
{
    mwtest::TempFolder dir;
    QString folder = dir.path(QString());
    for (int i = 0; folder.size() < 300; ++i)
        folder += QStringLiteral("/folder-%1-with-a-long-name").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = QDir::toNativeSeparators(folder + QStringLiteral("/") + QString(60, QLatin1Char('n'))
                                                    + QStringLiteral(".slt"));
    ASSERT_GT(target.size(), 360);
    for (const char *content : {"first", "second"}) {
        SCOPED_TRACE(content);
        const Saved r = save(target, mwtest::lineList({content}));
        EXPECT_TRUE(r.written) << r.messages.join(QLatin1Char('|')).toStdString();
        const mw::SourceRead read = mw::readSourceFile(target);
        EXPECT_EQ(read.failure, mw::SourceRead::None) << read.reason.toStdString();
        EXPECT_EQ(read.bytes, QByteArray(content) + "\r\n");
    }
    EXPECT_EQ(entriesOf(folder), QStringList{QString(60, QLatin1Char('n')) + QStringLiteral(".slt")});
    const Saved dry = dryRun(target);
    EXPECT_TRUE(dry.written) << dry.messages.join(QLatin1Char('|')).toStdString();
}

struct SpellingCase {
    const char *name;
    QString (*spell)(const QString &absolute); // absolute: "C:/.../out.slt"
};

void PrintTo(const SpellingCase &c, std::ostream *os) { *os << c.name; }

class PathSpellingTable : public ::testing::TestWithParam<SpellingCase> {};

// Every spelling of one file saves it, reads it and names the same file.
TEST_P(PathSpellingTable, NamesTheSameFile)
{
    mwtest::TempFolder dir;
    const QString absolute = dir.path(QStringLiteral("sub/out.slt"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(absolute).absolutePath()));
    ASSERT_EQ(absolute.mid(1, 2), QStringLiteral(":/")) << absolute.toStdString();
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path(QString())));
    const QString spelt = GetParam().spell(absolute);
    SCOPED_TRACE(spelt.toStdString());

    const Saved r = save(spelt);
    EXPECT_TRUE(r.written) << r.messages.join(QLatin1Char('|')).toStdString();
    const mw::SourceRead read = mw::readSourceFile(spelt);
    EXPECT_EQ(read.failure, mw::SourceRead::None) << read.reason.toStdString();
    EXPECT_EQ(read.bytes, QByteArray("new\r\nlines\r\n"));
    const std::optional<mw::FileIdentity> same = mw::identityOf(absolute);
    const std::optional<mw::FileIdentity> named = mw::identityOf(spelt);
    ASSERT_TRUE(same && named);
    EXPECT_EQ(named->device, same->device);
    EXPECT_EQ(named->inode, same->inode);
    EXPECT_TRUE(save(spelt).written); // and replaced through it
    QDir::setCurrent(before);
    EXPECT_EQ(entriesOf(QFileInfo(absolute).absolutePath()), QStringList{QStringLiteral("out.slt")});
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, PathSpellingTable,
    ::testing::Values(
        SpellingCase{"slashes", [](const QString &p) { return p; }},
        SpellingCase{"backslashes", [](const QString &p) { return QDir::toNativeSeparators(p); }},
        SpellingCase{"both", [](const QString &p) { return QDir::toNativeSeparators(QFileInfo(p).absolutePath()) + "/out.slt"; }},
        SpellingCase{"lower_case_drive", [](const QString &p) { return p.left(1).toLower() + p.mid(1); }},
        SpellingCase{"relative_with_a_backslash", [](const QString &) { return QStringLiteral("sub\\out.slt"); }},
        SpellingCase{"drive_relative", [](const QString &p) { return p.left(2) + QStringLiteral("sub\\out.slt"); }},
        // The prefix that lifts the length limit, and the device namespace: UNC-style spellings
        // of a local file.
        SpellingCase{"long_path_prefix", [](const QString &p) { return "\\\\?\\" + QDir::toNativeSeparators(p); }},
        SpellingCase{"device_namespace", [](const QString &p) { return "\\\\.\\" + QDir::toNativeSeparators(p); }}),
    [](const auto &info) { return mwtest::caseName(info.param.name); });

// A name in several scripts is the same name on disk: no character is lost to a code page.
TEST(WindowsPaths, NamesInAnyScript)
{
    mwtest::TempFolder dir;
    const QString name = QString::fromUtf8("Modell \u00fc\u00df \u043c\u043e\u0434\u0435\u043b\u044c "
                                           "\u6a21\u578b \u03a9 \U0001F4E6.slt");
    const QString target = dir.path(name);
    const Saved r = save(target);
    EXPECT_TRUE(r.written) << r.messages.join(QLatin1Char('|')).toStdString();
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(wide(dir.path(QStringLiteral("*.slt"))).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(QString::fromWCharArray(found.cFileName), name);
    EXPECT_FALSE(::FindNextFileW(search, &found));
    ::FindClose(search);
    EXPECT_EQ(mw::readSourceFile(target).bytes, QByteArray("new\r\nlines\r\n"));
}

// --- Stopping -----------------------------------------------------------------------------------

bool underWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Ctrl+C and Ctrl+Break reach the stop flag a batch watches, as an interrupt and a termination
// request, as SIGINT and SIGTERM do on Linux.
TEST(WindowsConsole, CtrlCAndCtrlBreakRequestAStop)
{
    const struct {
        const char *name;
        DWORD event;
        int signal;
    } cases[] = {{"Ctrl+C", CTRL_C_EVENT, 2}, {"Ctrl+Break", CTRL_BREAK_EVENT, 15}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A console of its own for each, shared with no other program.
        ::FreeConsole();
        if (!::AllocConsole())
            GTEST_SKIP() << "no console to send " << c.name << " to: " << systemText(::GetLastError()).toStdString();
        const mw::StopRequests stop;
        EXPECT_FALSE(stop.flag()->load());
        if (!::GenerateConsoleCtrlEvent(c.event, 0)) {
            const QString why = systemText(::GetLastError());
            if (c.event == CTRL_BREAK_EVENT && underWine()) {
                mwtest::skipCase(c.name, "wine sends no Ctrl+Break to a console (" + why.toStdString() + ")");
                continue;
            }
            ADD_FAILURE() << "cannot send " << c.name << ": " << why.toStdString();
            continue;
        }
        // The system calls the handler on a thread of its own.
        for (int i = 0; i < 500 && !stop.flag()->load(); ++i)
            ::Sleep(10);
        EXPECT_TRUE(stop.flag()->load());
        EXPECT_EQ(stop.signal(), c.signal);
    }
    ::FreeConsole();
}

// --- The programs -------------------------------------------------------------------------------

// Explorer shows a program's first icon and its version from its resources.
TEST(WindowsPrograms, CarryTheirIconAndVersion)
{
    for (const char *program : {MW_GUI_PROGRAM, MW_CLI_PROGRAM}) {
        SCOPED_TRACE(program);
        const std::wstring path = wide(QString::fromUtf8(program));
        const HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        EXPECT_NE(::FindResourceW(module, L"IDI_ICON1", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr);
        ::FreeLibrary(module);
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        std::string info(size, '\0');
        ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
        wchar_t *version = nullptr;
        UINT length = 0;
        ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904b0\\ProductVersion",
                                     reinterpret_cast<void **>(&version), &length));
        EXPECT_EQ(QString::fromWCharArray(version), QStringLiteral(MW_VERSION_TEXT));
    }
}

// --- The registry -------------------------------------------------------------------------------

// A key of its own under HKEY_CURRENT_USER\Software, removed again at the end.
class RegistryKey {
public:
    RegistryKey()
        : m_name(QStringLiteral("Meshwright test ") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }
    ~RegistryKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, wide(path()).c_str()); }
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;
    QString name() const { return m_name; }
    QString path() const { return QStringLiteral("Software\\") + m_name; }

    // The value as the system reads it, not through QSettings; nullopt when there is none.
    std::optional<QString> value(const QString &valueName) const
    {
        wchar_t buffer[2048];
        DWORD size = sizeof buffer;
        if (::RegGetValueW(HKEY_CURRENT_USER, wide(path()).c_str(), valueName.toStdWString().c_str(), RRF_RT_REG_SZ,
                           nullptr, buffer, &size)
            != ERROR_SUCCESS)
            return std::nullopt;
        return QString::fromWCharArray(buffer);
    }

private:
    QString m_name;
};

TEST(WindowsSettings, AreInTheRegistryUnderTheCurrentUser)
{
    EXPECT_EQ(mw::settingsLocation(mw::HKEY_CURRENT_USER_ROOT, QStringLiteral("Software\\Meshwright")),
              QStringLiteral("HKEY_CURRENT_USER\\Software\\Meshwright"));
    const RegistryKey key;
    EXPECT_EQ(mw::GetRegStr(key.path(), QStringLiteral("DefaultDir"), mw::HKEY_CURRENT_USER_ROOT), QString());
    // Reading writes nothing: the key a value was looked for in is not made.
    HKEY opened = nullptr;
    EXPECT_NE(::RegOpenKeyExW(HKEY_CURRENT_USER, wide(key.path()).c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
    if (opened)
        ::RegCloseKey(opened);
    const QString folder = QString::fromUtf8("C:\\Users\\\u00e9l\u00e8ve\\\u6a21\u578b");
    mw::SaveRegStr(QStringLiteral("DefaultDir"), folder, key.path(), mw::HKEY_CURRENT_USER_ROOT);
    EXPECT_EQ(key.value(QStringLiteral("DefaultDir")), folder);
    EXPECT_EQ(mw::GetRegStr(key.path(), QStringLiteral("DefaultDir"), mw::HKEY_CURRENT_USER_ROOT), folder);
    EXPECT_FALSE(QFileInfo::exists(mw::settingsLocation(mw::HKEY_CURRENT_USER_ROOT, key.path())));
}

// The folder the file dialogs open in, kept as DefaultDir under Software\ and the program's name.
TEST(WindowsSettings, DefaultFolderComesBackFromTheRegistry)
{
    const RegistryKey key;
    mw::DefaultFolder first;
    first.restore(key.name());
    EXPECT_EQ(first.path(), QDir::toNativeSeparators(QDir::currentPath())); // nothing stored yet
    first.remember(QStringLiteral("D:\\Art\\Crates"));
    EXPECT_EQ(key.value(QStringLiteral("DefaultDir")), QStringLiteral("D:\\Art\\Crates"));
    mw::DefaultFolder again;
    again.restore(key.name());
    EXPECT_EQ(again.path(), QStringLiteral("D:\\Art\\Crates"));
}

// The recent LOD 0 sources beside DefaultDir, which they leave alone; names compared as Windows
// compares them, whatever their case or separators.
TEST(WindowsSettings, RecentFilesAreInTheRegistry)
{
    const RegistryKey key;
    QStringList shell;
    mw::RecentFiles::setShellForTesting([&](const QString &path) { shell << path; });
    mw::RecentFiles recent(key.name());
    recent.add(QStringLiteral("D:\\Art\\Box.slt"));
    recent.add(QStringLiteral("D:\\Art\\Crate.slt"));
    recent.add(QStringLiteral("d:/art/BOX.SLT"));
    mw::RecentFiles::setShellForTesting({});
    // Kept as the last open spelled it, its drive letter as the system writes one.
    EXPECT_EQ(recent.list(), (QStringList{"D:\\art\\BOX.SLT", "D:\\Art\\Crate.slt"}));
    EXPECT_EQ(key.value(QStringLiteral("RecentFile1")), QStringLiteral("D:\\art\\BOX.SLT"));
    EXPECT_EQ(key.value(QStringLiteral("RecentFile2")), QStringLiteral("D:\\Art\\Crate.slt"));
    EXPECT_EQ(key.value(QStringLiteral("DefaultDir")), std::nullopt);
    EXPECT_EQ(shell, (QStringList{"D:\\Art\\Box.slt", "D:\\Art\\Crate.slt", "D:\\art\\BOX.SLT"}));
    recent.clear();
    EXPECT_EQ(recent.list(), QStringList());
}

// A file opened goes to the shell's recent documents, which the taskbar's jump list shows.
TEST(WindowsShell, OpenedFileJoinsTheRecentDocuments)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("recent ") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                         + QStringLiteral(".slt");
    const QString file = QDir::toNativeSeparators(dir.filePath(name));
    mwtest::writeBytes(file, kOld);
    PWSTR folder = nullptr;
    ASSERT_EQ(::SHGetKnownFolderPath(FOLDERID_Recent, 0, nullptr, &folder), S_OK);
    const QString recentFolder = QString::fromWCharArray(folder);
    ::CoTaskMemFree(folder);
    const QString shortcut = QDir(QDir::fromNativeSeparators(recentFolder)).filePath(name + QStringLiteral(".lnk"));

    mw::addToRecentDocuments(file);
    // Not QFileInfo: Qt takes a shortcut for a link to its target.
    const bool added = ::GetFileAttributesW(wide(shortcut).c_str()) != INVALID_FILE_ATTRIBUTES;
    ::DeleteFileW(wide(shortcut).c_str());
    EXPECT_TRUE(added) << qPrintable(shortcut);
}

} // namespace
