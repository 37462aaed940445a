#pragma once
// The window's file dialog and the procedures that every file choice goes through.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace mw {
class DefaultFolder;
}

namespace mwui {

inline const char SltFilter[] = QT_TRANSLATE_NOOP("mwui::frmMeshwright", "SLT File (*.slt)|*.slt|All Files (*.*) |*.*");
inline const char TgaFilter[] = QT_TRANSLATE_NOOP("mwui::frmMeshwright", "TGA File (*.tga)|*.tga|All Files (*.*) |*.*");

// "Desc|pattern|Desc|pattern" as Qt name filters: "SLT File (*.slt)", "All Files (*.*) (*)".
// The descriptions stay as given; "*.*" means every file.
QStringList qtNameFilters(const QString &filter);

// What the program asked a file dialog for, as a test sees it.
struct FileDialogRequest {
    QString title;
    QString initDir;
    QString filter;
    int filterIndex = 1;
    bool save = false;
    QString fileName;
    bool folder = false; // a folder is chosen, not a file
};

// The dialog control of the main window, found by its name "CommonDialog1". Its properties are
// set, then ShowOpen or ShowSave shows Qt's file dialog modally over the owner window.
class CommonDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DialogTitle MEMBER DialogTitle)
    Q_PROPERTY(QString InitDir MEMBER InitDir)
    Q_PROPERTY(QString Filter MEMBER Filter)
    Q_PROPERTY(int FilterIndex MEMBER FilterIndex)
    Q_PROPERTY(QString FileName MEMBER FileName)
public:
    // A confirmed choice's folder becomes defaultFolder and is stored.
    CommonDialog(QWidget *owner, mw::DefaultFolder &defaultFolder);
    mw::DefaultFolder &defaultFolder() const { return m_defaultFolder; }

    QString DialogTitle;
    QString InitDir;
    QString Filter;
    int FilterIndex = 1;
    QString FileName; // after a confirmed choice: the file's full path, native separators

    // False for Cancel: FileName is then "".
    bool ShowOpen();
    bool ShowSave();
    // A folder instead of a file: FileName is then the folder.
    bool ShowFolder();

    // Answers the next dialogs without showing them: the path, or "" for Cancel.
    // An empty function shows the real dialog again.
    using Handler = std::function<QString(const FileDialogRequest &request)>;
    static void setHandlerForTesting(Handler handler);

private:
    bool show(bool save);
    bool choose(const QString &chosen);
    QWidget *m_owner;
    mw::DefaultFolder &m_defaultFolder;
};

// The full path the user confirmed, or "" for Cancel or any failure. A confirmed choice makes
// its folder the default folder and stores it.
QString ShowFileDialog(QWidget *owner, const QString &title, const QString &initialFolder,
                       const QString &filter, qint16 filterIndex, qint16 saveFlag,
                       const QString &initialFileName);

// The same for a folder: the folder confirmed, which becomes the default folder; "" for Cancel.
QString ShowFolderDialog(QWidget *owner, const QString &title, const QString &initialFolder);

// A save name with the extension of filter number filterIndex ("*.slt" gives ".slt") unless it
// ends in it, or in another extension of that filter, already, in any case: "two.dots.name"
// gets it too, as the filter would hide it.
// Unchanged for a filter that matches every file.
QString withFilterSuffix(const QString &path, const QString &filter, int filterIndex);

// The folder that holds the file at path, native separators; a root keeps its separator.
QString folderOfFile(const QString &path);

} // namespace mwui
