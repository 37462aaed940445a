#pragma once
// The Objects window: a folder's objects (or a manifest's rows) in one table with what the checks
// find in each, values set for many rows at once, and a build of them all in the background by
// the batch engine, as `meshwright-cli batch` builds a manifest of the same rows.

#include "jobs/Batch.h"
#include "object/Request.h"
#include "ui/ObjectTableModel.h"
#include "ui/Placement.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace slt {
class BatchRun;
}

namespace mwui {

class ObjectFilter;
class TextureView;

class ObjectsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ObjectsWindow(QWidget *owner = nullptr);
    ~ObjectsWindow() override;

    // Lists the folder: the scan, the checks and the thumbnails run off the window's thread.
    void openFolder(const QString &folder);
    // Shows a manifest's rows (.csv, .jsonl) to edit and build; a manifest that cannot be read
    // is shown in a message and changes nothing.
    void openManifest(const QString &path);
    // Writes the rows as a manifest, CSV or JSON lines by the name's ending; false when it was not
    // written (a message said why).
    bool saveManifest(const QString &path);

    // Builds the ticked and selected rows, or every row shown when none is; false when none
    // could start (a build runs, a listing is coming in, or no rows).
    bool build();
    // As Ctrl+C stops a batch: rows not done stay as they were and say "stopped".
    void cancel();
    bool building() const;

    ObjectTableModel *objects() const { return m_model; }
    QTableView *table() const { return m_table; }
    // The rows of the table's model, as the sorted and filtered view shows them.
    int sourceRow(int viewRow) const;
    // The rows the values of the "For the selected rows" group go to: selected or ticked.
    QList<int> targetRows() const;
    // Where the rows' relative paths start: the folder listed, or the manifest's folder.
    QString folder() const { return m_model->folder(); }
    // A folder's listing was asked for and has not come in: no build starts meanwhile.
    bool scanning() const;

signals:
    // A row double-clicked, or Enter on it: open it in the main window with its values and LOD 1.
    void openRequested(const slt::Request &request);
    // A listing's scan came in (its inspections follow as changes of the model).
    void listed();
    // A build ended; the summary line says what came of it.
    void buildFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Escape closes the window, as the checks window's does; a build goes on.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void describe();
    void chooseFolder();
    void chooseManifest();
    void chooseSaveManifest();
    void rescan();
    void scanFinished();
    void patternsEdited();
    // The target rows; none (said in a message) when nothing is selected or ticked.
    QList<int> rowsToSet();
    void setForTargets(ObjectTableModel::Value which, const std::optional<QString> &value);
    void setOutputForTargets(bool own);
    void browseTexture();
    void browseLOD1();
    void browseOutputFolder();
    void showEyedropper();
    void openRow(const QModelIndex &viewIndex);
    void refuse(const QString &message);
    // A folder or manifest to list while the rows are built: said why not; true when refused.
    bool refusedWhileBuilding();
    void rowFinished(const slt::RowOutcome &outcome);
    void progressed(const slt::BatchProgress &progress);
    void showBuildProgress(qint64 processed, qint64 rows);
    void clearBuildProgress();
    void batchFinished(const slt::BatchSummary &summary);
    void updateSummary();
    void updateEnabled();
    void keepVisibleRowsFirst();
    void storeSettings();
    QStringList lod1Patterns() const;

    ObjectTableModel *m_model = nullptr;
    ObjectFilter *m_filter = nullptr;
    QTableView *m_table = nullptr;
    slt::BatchRun *m_run = nullptr;
    std::vector<int> m_building; // a build's manifest rows, by number less one: the table's rows
    bool m_stopping = false;     // Cancel was pressed; the build has not ended yet
    QPointer<TextureView> m_eyedropper;

    QString m_listedFolder; // the folder listed; "" for a manifest
    QString m_lastFolder;   // the folder last opened, where Open Folder starts
    QStringList m_patterns; // the LOD 1 patterns the listing paired with
    QString m_outputFolder; // the output folder and pattern of rows not given one
    QString m_outputPattern;
    QFutureWatcher<std::vector<slt::FoundObject>> *m_scan = nullptr;
    std::shared_ptr<std::atomic<bool>> m_scanStop;
    bool m_listingPending = false; // a folder's listing asked for has not come in yet
    BesidePlacement m_placement;

    QPushButton *btnOpenFolder = nullptr;
    QPushButton *btnOpenManifest = nullptr;
    QPushButton *btnSaveManifest = nullptr;
    QCheckBox *chkSubFolders = nullptr;
    QLineEdit *txtFilter = nullptr;
    QCheckBox *chkProblems = nullptr;
    QLineEdit *txtLOD1Patterns = nullptr;
    QLineEdit *txtSetTexture = nullptr;
    QCheckBox *chkSetColorKey = nullptr;
    QLineEdit *txtSetColorKey = nullptr;
    QLineEdit *txtSetAutoLOD = nullptr;
    QLineEdit *txtOutputFolder = nullptr;
    QLineEdit *txtOutputPattern = nullptr;
    QPushButton *btnBuild = nullptr;
    QPushButton *btnCancel = nullptr;
    QProgressBar *prgBuild = nullptr;
    QLabel *lblProgress = nullptr;
    QLabel *lblSummary = nullptr;
    QLabel *lblListing = nullptr;
    QList<QWidget *> m_valueControls; // disabled while a build runs
};

} // namespace mwui
