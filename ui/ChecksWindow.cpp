#include "ui/ChecksWindow.h"

#include "checks/TextureInspection.h"
#include "object/ObjectModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mwui {

namespace {

QString countText(qsizetype n)
{
    if (n == 0)
        return QCoreApplication::translate("mwui::ChecksWindow", "No warnings: nothing looks wrong for a save.");
    return n == 1 ? QCoreApplication::translate("mwui::ChecksWindow", "1 warning; a save still writes the file.")
                  : QCoreApplication::translate("mwui::ChecksWindow", "%1 warnings; a save still writes the file.").arg(n);
}

// Measures a cell at its column's width, so that a long text wraps onto more lines instead of
// being cut short: a tree view asks for the height of a row without saying how wide it is.
class WrappingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        if (const auto *view = qobject_cast<const QTreeView *>(option.widget))
            cell.rect = QRect(0, 0, view->columnWidth(index.column()), std::max(1, option.rect.height()));
        return QStyledItemDelegate::sizeHint(cell, index);
    }
};

} // namespace

ChecksWindow::ChecksWindow(QWidget *owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("frmChecks"));
    setWindowTitle(tr("Checks before saving"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblChecksSummary"));
    m_summary->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstWarnings"));
    // The codes are for scripts: the window says what each finding is in words.
    m_list->setHeaderLabels({tr("Finding"), tr("File"), tr("Line"), tr("What to look at")});
    m_list->setAccessibleName(tr("Findings before saving"));
    m_list->setAccessibleDescription(tr("One row a finding: what it is, its file, line and what to look at"));
    m_list->setRootIsDecorated(false);
    m_list->setWordWrap(true);
    m_list->setToolTip(tr("What the save would write and may not be what you want; "
                                      "none of it stops a save"));
    m_list->setItemDelegate(new WrappingDelegate(m_list));
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    // Rows keep the heights they were laid out with; a column made narrower or wider (the
    // window resized, other columns fitted to new contents) wraps its texts anew.
    m_relayout = new QTimer(this);
    m_relayout->setSingleShot(true);
    m_relayout->setInterval(0);
    connect(m_relayout, &QTimer::timeout, m_list, [this] {
        m_list->doItemsLayout();
        m_list->viewport()->update();
    });
    connect(m_list->header(), &QHeaderView::sectionResized, m_relayout, qOverload<>(&QTimer::start));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    resize(720, 260);

    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(150);
    connect(m_refresh, &QTimer::timeout, this, &ChecksWindow::refreshNow);
    m_decode = new QFutureWatcher<Read>(this);
    connect(m_decode, &QFutureWatcherBase::finished, this, &ChecksWindow::decodeFinished);
}

void ChecksWindow::setModel(const slt::ObjectModel *model)
{
    m_model = model;
    scheduleRefresh();
}

void ChecksWindow::scheduleRefresh()
{
    // A hidden list costs nothing; it catches up when shown.
    if (isVisible())
        m_refresh->start();
}

void ChecksWindow::placeBeside(const QWidget *window)
{
    if (window)
        m_placement.place(*this, *window, QSize(360, 160));
}

void ChecksWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshNow();
}

void ChecksWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::optional<slt::TextureFindings> ChecksWindow::textureFindings()
{
    const std::optional<slt::TextureLookup> lookup = slt::lookUpTexture(*m_model);
    if (!lookup)
        return std::nullopt;
    if (!lookup->found())
        return slt::textureFindings(*m_model, *lookup, nullptr);
    const QFileInfo file(lookup->path);
    const qint64 modified = file.lastModified().toMSecsSinceEpoch();
    if (!m_read || m_read->path != lookup->path || m_read->size != file.size() || m_read->modified != modified) {
        // Read in the background; the texture's findings follow when it is done.
        if (m_reading != lookup->path || !m_decode->isRunning()) {
            m_reading = lookup->path;
            const QString path = lookup->path;
            const qint64 size = file.size();
            m_decode->setFuture(QtConcurrent::run([path, size, modified] {
                return Read{path, size, modified, slt::loadTexture(path)};
            }));
        }
        return std::nullopt;
    }
    return slt::textureFindings(*m_model, *lookup, &m_read->load);
}

void ChecksWindow::decodeFinished()
{
    m_read = m_decode->result();
    m_reading.clear();
    refreshNow();
}

void ChecksWindow::refreshNow()
{
    m_refresh->stop();
    m_warnings.clear();
    if (m_model && m_model->hasLOD0()) {
        // Only a model whose colour key is wanted has texels to count.
        std::optional<slt::TextureFindings> texture = textureFindings();
        m_warnings = slt::checkObject(*m_model, QString(), texture);
    }
    m_list->clear();
    for (const slt::Warning &w : m_warnings) {
        QString what = tr("Worth a look");
        if (const char *meaning = slt::warningMeaning(w.code))
            what = QCoreApplication::translate("Checks", meaning);
        auto *item = new QTreeWidgetItem(m_list, {what, QFileInfo(w.file).fileName(),
                                                  w.line > 0 ? QString::number(w.line) : QString(), w.text});
        item->setToolTip(1, QDir::toNativeSeparators(w.file));
        item->setToolTip(3, w.text);
    }
    // The view repaints only the rows and columns it sees change, which can leave a removed
    // row on the screen; the whole list is painted anew.
    m_list->viewport()->update();
    m_relayout->start();
    QString summary = m_model && m_model->hasLOD0() ? countText(m_warnings.size())
                                                    : tr("Open a LOD 0 source to check it.");
    if (m_decode->isRunning())
        summary += tr(" Reading the texture...");
    m_summary->setText(summary);
    emit refreshed();
}

} // namespace mwui
