#include "ui/CommonDialog.h"

#include "base/MwError.h"
#include "desktop/SettingsStore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>
#include <QWidget>

namespace mwui {

namespace {

CommonDialog::Handler &handler()
{
    static CommonDialog::Handler current;
    return current;
}

} // namespace

QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts.at(i);
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        const QString list = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        // Qt reads the patterns from the last brackets of each filter.
        if (description.endsWith(list))
            out << description;
        else if (description.endsWith(QLatin1Char(' ')))
            out << description + list;
        else
            out << description + QLatin1Char(' ') + list;
    }
    return out;
}

QString folderOfFile(const QString &path)
{
    // absolutePath() keeps the separator of a root ("/", "C:/") and drops every other one.
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

CommonDialog::CommonDialog(QWidget *owner, mw::DefaultFolder &defaultFolder)
    : QObject(owner), m_owner(owner), m_defaultFolder(defaultFolder)
{
    setObjectName(QStringLiteral("CommonDialog1"));
}

bool CommonDialog::ShowOpen() { return show(false); }
bool CommonDialog::ShowSave() { return show(true); }

void CommonDialog::setHandlerForTesting(Handler replacement) { handler() = std::move(replacement); }

QString withFilterSuffix(const QString &path, const QString &filter, int filterIndex)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    const int at = (filterIndex - 1) * 2 + 1;
    if (path.isEmpty() || at < 1 || at >= parts.size())
        return path;
    const QStringList patterns = parts.at(at).split(QLatin1Char(';'));
    const QString pattern = patterns.constFirst().trimmed();
    // "*.slt" has an extension to give; "*.*" and "*" have none.
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3 || pattern.mid(2).contains(QLatin1Char('*')))
        return path;
    const QString suffix = pattern.mid(1);
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return path;
    // Any other ending would be hidden by the filter: "two.dots.name" too. A filter of several
    // extensions takes a name with any of them.
    for (const QString &p : patterns)
        if (p.trimmed().startsWith(QLatin1String("*.")) && name.endsWith(p.trimmed().mid(1), Qt::CaseInsensitive))
            return path;
    return path + suffix;
}

namespace {

// Qt's file dialog, with the program's rule for a typed save name, and columns that show their
// texts whole.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget *owner, const QString &title, const QString &folder, const QString &filter)
        : QFileDialog(owner, title, folder), m_filter(filter)
    {
        // The dialog's own widths fit "128.88 GB" and "10/29/81 02:02PM" without the cells'
        // margins, and cut "175 bytes" and most dates short: each folder read gets widths
        // from what it shows.
        auto *files = findChild<QFileSystemModel *>();
        auto *details = findChild<QTreeView *>(QStringLiteral("treeView"));
        if (files && details)
            connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
                for (int column = 0; column < details->model()->columnCount(details->rootIndex()); ++column)
                    details->resizeColumnToContents(column);
            });
    }

    void accept() override
    {
        // Qt's default suffix goes only to a name without any dot; before Qt checks the name
        // (and asks about replacing the file it names), every name the chosen filter would
        // hide gets the filter's extension.
        auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (acceptMode() == AcceptSave && name && !name->text().isEmpty()
            && !QFileInfo(directory().absoluteFilePath(name->text())).isDir()) {
            const int index = int(nameFilters().indexOf(selectedNameFilter())) + 1;
            const QString named = withFilterSuffix(name->text(), m_filter, index);
            if (named != name->text())
                name->setText(named);
        }
        QFileDialog::accept();
    }

private:
    QString m_filter;
};

} // namespace

bool CommonDialog::show(bool save)
{
    QString chosen;
    int chosenFilter = FilterIndex;
    if (handler()) {
        chosen = handler()(FileDialogRequest{DialogTitle, InitDir, Filter, FilterIndex, save, FileName});
    } else {
        const QStringList filters = qtNameFilters(Filter);
        QPointer<QFileDialog> dialog = new FileDialog(m_owner, DialogTitle, InitDir, Filter);
        dialog->setObjectName(QStringLiteral("FileDialog"));
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog->setNameFilters(filters);
        if (save) {
            // Qt's default suffix: the chosen filter's extension for a name without a dot, all a
            // native dialog applies; Qt's own dialog gives it to more names in FileDialog::accept.
            auto followFilter = [dialog, filters, this](const QString &selected) {
                const int index = int(filters.indexOf(selected)) + 1;
                const QString suffix = withFilterSuffix(QStringLiteral("x"), Filter, index).mid(2);
                dialog->setDefaultSuffix(suffix);
            };
            connect(dialog, &QFileDialog::filterSelected, dialog, followFilter);
            if (FilterIndex >= 1 && FilterIndex <= filters.size())
                followFilter(filters.at(FilterIndex - 1));
        }
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog->selectNameFilter(filters.at(FilterIndex - 1));
        if (!FileName.isEmpty())
            dialog->selectFile(FileName);
        const bool accepted = dialog->exec() == QDialog::Accepted && dialog
                              && !dialog->selectedFiles().isEmpty();
        if (accepted) {
            chosen = dialog->selectedFiles().constFirst();
            if (const qsizetype selected = filters.indexOf(dialog->selectedNameFilter()); selected >= 0)
                chosenFilter = int(selected) + 1;
        }
        delete dialog;
    }
    // The desktop's own dialog returns the name as typed, without FileDialog::accept: the rule
    // holds for whatever name comes back.
    if (save && !QFileInfo(chosen).isDir())
        chosen = withFilterSuffix(chosen, Filter, chosenFilter);
    return choose(chosen);
}

bool CommonDialog::choose(const QString &chosen)
{
    if (chosen.isEmpty()) {
        FileName.clear();
        return false;
    }
    FileName = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    return true;
}

bool CommonDialog::ShowFolder()
{
    QString chosen;
    if (handler()) {
        FileDialogRequest request{DialogTitle, InitDir, QString(), 1, false, FileName};
        request.folder = true;
        chosen = handler()(request);
    } else {
        QPointer<QFileDialog> dialog = new QFileDialog(m_owner, DialogTitle, InitDir);
        dialog->setObjectName(QStringLiteral("FileDialog"));
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().constFirst();
        delete dialog;
    }
    return choose(chosen);
}

namespace {

// Sets the window's dialog up and shows it; a confirmed choice makes its folder the default
// folder. Cancel gives "", and so does every failure, even after a confirmed choice; nothing
// changes then.
template <class Show>
QString runDialog(QWidget *owner, const QString &title, const QString &initialFolder, const QString &filter,
                  int filterIndex, const QString &initialFileName, bool folder, Show show)
{
    try {
        auto *dialog = owner ? owner->findChild<CommonDialog *>(QStringLiteral("CommonDialog1")) : nullptr;
        if (!dialog)
            return {};
        dialog->DialogTitle = title;
        dialog->InitDir = initialFolder;
        dialog->Filter = filter;
        dialog->FilterIndex = filterIndex;
        dialog->FileName = initialFileName;
        if (!show(*dialog))
            return {};
        const QString result = dialog->FileName;
        dialog->defaultFolder().remember(folder ? result : folderOfFile(result));
        return result;
    } catch (...) {
        return {};
    }
}

} // namespace

QString ShowFolderDialog(QWidget *owner, const QString &title, const QString &initialFolder)
{
    return runDialog(owner, title, initialFolder, QString(), 1, QString(), true,
                     [](CommonDialog &dialog) { return dialog.ShowFolder(); });
}

QString ShowFileDialog(QWidget *owner, const QString &title, const QString &initialFolder,
                       const QString &filter, qint16 filterIndex, qint16 saveFlag,
                       const QString &initialFileName)
{
    return runDialog(owner, title, initialFolder, filter, filterIndex, initialFileName, false,
                     [saveFlag](CommonDialog &dialog) {
                         return saveFlag != 0 ? dialog.ShowSave() : dialog.ShowOpen();
                     });
}

} // namespace mwui
