// Folders on Windows: making and listing them, and the folders many files are saved into.

#include "platform/FileIOWindows.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace mw {

using namespace platform;

std::optional<QString> makeFolders(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdWString()), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    return std::nullopt;
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// --- Folders many files are saved into -------------------------------------------------------------

// Nothing is held open or listed here: a save into the folder works by path, and each name is
// asked about when it is wanted.
struct Folder::Private {
    QString path;
    std::optional<Identity> identity;
};

Folder::Folder() : d(new Private) {}

Folder::~Folder() = default;

std::shared_ptr<Folder> Folder::open(const QString &path, bool, bool)
{
    const QString canonical = QFileInfo(path.isEmpty() ? QStringLiteral(".") : path).canonicalFilePath();
    if (canonical.isEmpty())
        return nullptr;
    std::shared_ptr<Folder> folder(new Folder);
    folder->d->path = canonical;
    folder->d->identity = identityOfPath(systemPath(canonical));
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
        entry.kind = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? Kind::Absent : Kind::Other;
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        entry.kind = Kind::Link;
    } else {
        entry.kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Other : Kind::Regular;
    }
    return entry;
}

bool Folder::isNamedBy(const QString &path) const
{
    const std::optional<Identity> now = identityOfPath(systemPath(path.isEmpty() ? QStringLiteral(".") : path));
    return now && d->identity && now->volume == d->identity->volume && now->index == d->identity->index;
}

void Folder::sync() const {}

void Folder::syncFileSystem() const {}

} // namespace mw
