// Folders on Windows: making and listing them, and the folders many files are saved into.

#include "platform/FileIOWindows.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace mw {

using namespace platform;

// Makes and lists folders, and backs Folder by path alone. Folder::open stores the canonical path
// and the identity the folder had then; entry() asks the system anew on each call, and isNamedBy
// compares another path's identity with the stored one. No descriptor exists, so isOpen is false,
// fileSystem has no answer and both syncs do nothing.
std::optional<QString> makeFolders(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdWString()), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    return std::nullopt;
}

// Hidden and system entries are included, and the names come sorted.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<QString> listFolder(const QString &folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    // The wildcard adds two characters after systemPath has judged the length: a path of 247 gets
    // no prefix and becomes 249, still below the limit of 260.
    const std::wstring pattern = systemPath(folder) + L"\\*";
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) // a folder with no entries at all, not even "."
            return std::nullopt;
        // A missing folder ends here, since the system reports it as ERROR_PATH_NOT_FOUND.
        return errorFromCode(code).description;
    }
    DWORD failed = 0;
    // FindFirstFileExW has already filled data with the first entry, so each round uses data
    // before asking for the next.
    for (;;) {
        const QString name = QString::fromWCharArray(data.cFileName);
        if (name != QLatin1String(".") && name != QLatin1String("..")) {
            FolderEntry out;
            out.name = name;
            // The attributes are those of the entry itself, not of a target: a link to a folder
            // carries the directory attribute too and becomes a Folder with link set.
            out.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            out.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FolderEntry::Folder
                       : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)  ? FolderEntry::Other
                                                                          : FolderEntry::File;
            entries.push_back(std::move(out));
        }
        if (!::FindNextFileW(find, &data)) {
            // Read before FindClose, which could replace it. Running out of entries also arrives
            // as an error code, ERROR_NO_MORE_FILES, and is no failure.
            failed = ::GetLastError();
            break;
        }
    }
    ::FindClose(find);
    if (failed != 0 && failed != ERROR_NO_MORE_FILES)
        return errorFromCode(failed).description;
    return std::nullopt;
}

// --- Folders many files are saved into -------------------------------------------------------------

// Nothing is held open or listed here: a save into the folder works by path, and each name is
// asked about when it is wanted.
struct Folder::Private {
    QString path;
    // Taken once in open(), which returns no Folder without it.
    std::optional<Identity> identity;
};

Folder::Folder() : d(new Private) {}

Folder::~Folder() = default;

std::shared_ptr<Folder> Folder::open(const QString &path, bool, bool)
{
    const QString canonical = QFileInfo(path.isEmpty() ? QStringLiteral(".") : path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist.
    if (canonical.isEmpty())
        return nullptr;
    std::shared_ptr<Folder> folder(new Folder);
    folder->d->path = canonical;
    folder->d->identity = identityOfPath(systemPath(canonical));
    // A path that names a file is refused as well.
    if (!folder->d->identity || !folder->d->identity->folder)
        return nullptr;
    return folder;
}

const QString &Folder::path() const { return d->path; }

std::optional<quint64> Folder::fileSystem() const { return std::nullopt; }

bool Folder::isOpen() const { return false; }

Folder::Entry Folder::entry(const QString &name) const
{
    Entry entry;
    const DWORD attributes = ::GetFileAttributesW(systemPath(d->path + QLatin1Char('/') + name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        // A name the system will not tell about, for instance for lack of access, is Other rather
        // than Absent, so it is not mistaken for a free one.
        entry.kind = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? Kind::Absent : Kind::Other;
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Tested before the directory attribute, because a junction has both and must count as a
        // link.
        entry.kind = Kind::Link;
    } else {
        entry.kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Other : Kind::Regular;
    }
    return entry;
}

// A file index is unique only within its volume, so both must match. A path that cannot be opened
// gives false.
bool Folder::isNamedBy(const QString &path) const
{
    const std::optional<Identity> now = identityOfPath(systemPath(path.isEmpty() ? QStringLiteral(".") : path));
    return now && d->identity && now->volume == d->identity->volume && now->index == d->identity->index;
}

void Folder::sync() const {}

void Folder::syncFileSystem() const {}

} // namespace mw
