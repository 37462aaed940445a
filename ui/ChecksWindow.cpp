#include "ui/ChecksWindow.h"

#include "object/ObjectModel.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace mwui {

namespace {

QString countText(qsizetype n)
{
    if (n == 0)
        return QStringLiteral("No warnings: nothing looks wrong for a save.");
    return n == 1 ? QStringLiteral("1 warning; a save still writes the file.")
                  : QStringLiteral("%1 warnings; a save still writes the file.").arg(n);
}

} // namespace

ChecksWindow::ChecksWindow(QWidget *owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("frmChecks"));
    setWindowTitle(QStringLiteral("Checks before saving"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblChecksSummary"));
    m_summary->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstWarnings"));
    m_list->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("File"), QStringLiteral("Line"),
                             QStringLiteral("What to look at")});
    m_list->setRootIsDecorated(false);
    m_list->setWordWrap(true);
    m_list->setToolTip(QStringLiteral("What the save would write and may not be what you want; "
                                      "none of it stops a save"));
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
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
    const QString lod0 = m_model->lod0Source().path;
    if (lod0.isEmpty() || m_model->textureMap.isEmpty())
        return std::nullopt;
    slt::TextureFindings t;
    t.looked = true;
    t.lookedIn = slt::textureLookupPath(*m_model);
    const slt::TextureLookup lookup = slt::findTexture(m_model->textureMap, lod0);
    t.found = lookup.found();
    if (!t.found)
        return t;
    const QFileInfo file(lookup.path);
    const qint64 modified = file.lastModified().toMSecsSinceEpoch();
    if (!m_read || m_read->path != lookup.path || m_read->size != file.size() || m_read->modified != modified) {
        // Read in the background; the texture's findings follow when it is done.
        if (m_reading != lookup.path || !m_decode->isRunning()) {
            m_reading = lookup.path;
            const QString path = lookup.path;
            const qint64 size = file.size();
            m_decode->setFuture(QtConcurrent::run([path, size, modified] {
                return Read{path, size, modified, slt::loadTexture(path)};
            }));
        }
        return std::nullopt;
    }
    t.decoded = m_read->load.ok();
    if (!t.decoded) {
        t.decodeError = m_read->load.reason;
        return t;
    }
    const slt::ColorKeyCounts counts =
        slt::countColorKey(*m_read->load.image, m_model->channel[0].value(), m_model->channel[1].value(),
                           m_model->channel[2].value(), t.tolerance);
    t.exact = counts.exact;
    t.nearMisses = counts.nearMisses;
    return t;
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
        auto *item = new QTreeWidgetItem(m_list, {w.code, QFileInfo(w.file).fileName(),
                                                  w.line > 0 ? QString::number(w.line) : QString(), w.text});
        item->setToolTip(1, QDir::toNativeSeparators(w.file));
        item->setToolTip(3, w.text);
    }
    QString summary = m_model && m_model->hasLOD0() ? countText(m_warnings.size())
                                                    : QStringLiteral("Open a LOD 0 source to check it.");
    if (m_decode->isRunning())
        summary += QStringLiteral(" Reading the texture...");
    m_summary->setText(summary);
    emit refreshed();
}

} // namespace mwui
