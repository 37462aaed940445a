#pragma once
// The checks before saving, as a list beside the main window: things worth a second look that
// never stop a save. It refreshes itself as the object's values change; the texture is decoded in
// the background, and only again when its file changed.

#include "checks/Checks.h"
#include "texture/Texture.h"
#include "ui/Placement.h"

#include <QFutureWatcher>
#include <QWidget>
#include <optional>

class QLabel;
class QTreeWidget;
class QTimer;

namespace slt {
class ObjectModel;
}

namespace mwui {

class ChecksWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChecksWindow(QWidget *owner);

    // The model whose findings are listed; it must outlive the window.
    void setModel(const slt::ObjectModel *model);
    // Asks for the findings again, soon: many changes in a row cost one refresh.
    void scheduleRefresh();
    // The findings now, without waiting for the texture; for tests.
    void refreshNow();
    // Below the main window, else beside it, whole on its screen.
    void placeBeside(const QWidget *window);

    const QList<slt::Warning> &warnings() const { return m_warnings; }
    // True while the texture is still being read.

signals:
    void refreshed();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<slt::TextureFindings> textureFindings();
    void decodeFinished();

    const slt::ObjectModel *m_model = nullptr;
    QLabel *m_summary = nullptr;
    QTreeWidget *m_list = nullptr;
    QTimer *m_refresh = nullptr;
    QTimer *m_relayout = nullptr;
    QList<slt::Warning> m_warnings;
    BesidePlacement m_placement{BelowFirst};

    // The texture last read: which file, as it was then, and what reading it gave.
    struct Read {
        QString path;
        qint64 size = -1;
        qint64 modified = -1;
        slt::TextureLoad load;
    };
    std::optional<Read> m_read;
    QString m_reading; // the path being read, "" for none
    QFutureWatcher<Read> *m_decode = nullptr;
};

} // namespace mwui
