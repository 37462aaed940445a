#pragma once
// The rows of the Objects window: one object a row, its values as a request (what the user set,
// the rest each row's own), and what inspecting that request found. Inspections and thumbnails
// run on the global thread pool, a few rows at a time, and arrive as dataChanged; data() only
// reads what is there, so the view costs no more than the rows it shows.

#include "jobs/ObjectFolder.h"
#include "jobs/ObjectInspection.h"
#include "object/Request.h"
#include "texture/TextureCache.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QImage>
#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace slt {
struct Manifest;
} // namespace slt

namespace mwui {

class ObjectTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, Path, Levels, AutoLOD, TextureMap, ColorKey, LOD1, Output, Findings, Status, ColumnCount };
    enum Role {
        ThumbnailRole = Qt::UserRole + 1, // QImage: the texture keyed as it would be written; null none
        ProblemsRole,                     // bool: refused, or with findings
        ProblemRole,                      // QString: a refusal ("" none)
    };
    // The values a user sets for a row; a value not set is the row's own.
    enum class Value { TextureMap, ColorKey, AutoLOD, LOD1, Output };
    enum class BuildState { None, Waiting, Written, Refused, Failed, Stopped };

    struct Row {
        slt::Request given; // lod0 and the plain, colour key and AutoLOD values set
        std::optional<QString> lod1;   // set; "" none
        std::optional<QString> output; // set
        QString suggestedLOD1;         // the row's own
        QString ownOutput;
        QString problem;               // a manifest row that cannot run as written
        bool ticked = false;

        quint64 generation = 0;        // of the values; older inspections are dropped
        // Of the current values, with the texture's thumbnail (keyed only when painted); null
        // while inspecting.
        std::shared_ptr<const slt::ObjectFacts> facts;

        BuildState state = BuildState::None;
        QString reason;
    };

    explicit ObjectTableModel(QObject *parent = nullptr);
    ~ObjectTableModel() override;

    // Where relative paths are shown from and typed to, and where a manifest's paths start.
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // A folder's objects, each with its output as folder and pattern give it.
    void setObjects(const std::vector<slt::FoundObject> &found, const QString &outputFolder, const QString &pattern);
    // A manifest's rows, with their values as given.
    void setManifest(const slt::Manifest &manifest);
    void clear();

    const Row &row(int i) const { return m_rows.at(std::size_t(i)); }
    int count() const { return int(m_rows.size()); }
    // What the row asks for as a manifest row would.
    slt::Request request(int row) const;

    // Sets a value for rows; nullopt gives each row its own. A colour key of "" writes none. A
    // path is taken from the folder when relative. Nothing changes when the value is refused:
    // the reason comes back, as the command line words it for the manifest's column.
    std::optional<QString> setValue(const QList<int> &rows, Value which, const std::optional<QString> &value);
    // Each row's output as the folder ("" beside its source) and the name pattern make it.
    std::optional<QString> setOutputs(const QList<int> &rows, const QString &outputFolder, const QString &pattern);
    void setTicked(const QList<int> &rows, bool ticked);
    QList<int> tickedRows() const;

    // While a build runs no value changes.
    void setLocked(bool locked) { m_locked = locked; }
    bool locked() const { return m_locked; }
    void setBuildState(int row, BuildState state, const QString &reason = QString());

    // Rows whose inspection has not arrived yet.
    int pending() const { return m_pendingCount; }
    // Inspects these rows first (those the view shows, wherever its order and filter put them).
    void prefer(QList<int> rows);

    static Value valueOf(int column, bool *ok = nullptr);
    // The text of a path as the table shows it: relative to the folder where it lies below it.
    QString shownPath(const QString &path) const;
    QString absolutePath(const QString &typed) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // An SLT file dropped on a row becomes its LOD 1 source.
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    // A value typed in a cell or dropped on a row was refused: why, as a message says it.
    void valueRefused(const QString &message);
    // Every row's inspection has arrived.
    void inspected();

private:
    struct Result {
        int row;
        quint64 generation;
        std::shared_ptr<const slt::ObjectFacts> facts;
    };
    // A thumbnail keyed for the rows being painted: by texture and key, so rows with the same
    // ones share it. It holds its texture so that the entry's address names no other meanwhile.
    struct Keyed {
        std::shared_ptr<const slt::TextureCache::Entry> texture;
        QImage image;
    };
    QImage thumbnail(const Row &row) const;
    void changedRow(int row);
    void schedule(int row);
    void startInspections();
    void deliver(const std::vector<Result> &results, quint64 listing);
    std::optional<QString> apply(Row &row, Value which, const std::optional<QString> &value) const;
    void reset(std::vector<Row> rows);
    QString displayText(const Row &row, int column) const;

    QString m_folder;
    std::vector<Row> m_rows;
    std::shared_ptr<slt::TextureCache> m_cache;
    mutable QCache<std::pair<const void *, qint64>, Keyed> m_keyed;
    std::deque<int> m_queue;
    std::vector<char> m_queued;
    quint64 m_listing = 0; // a new listing drops what the old one's inspections bring
    int m_running = 0;     // batches of inspections under way
    int m_pendingCount = 0;
    bool m_locked = false;
};

// What a build state is called in the status column.
QString buildStateText(ObjectTableModel::BuildState state, const QString &reason);

} // namespace mwui
