/*
 * Keeps the rows of a table of objects to build, has each row's request inspected on worker
 * threads and turns the results into cell text, tooltips, thumbnails and flags. A new value goes
 * through apply into the row, and changedRow then raises the row's generation and queues it.
 * startInspections takes the queue in batches, and deliver stores what comes back unless the
 * listing or the row's generation has moved on. The rows, the queue and the counters are touched
 * on the model's thread alone; a task gets copies of the requests and shares only the texture
 * cache. schedule merely queues, so whoever queues rows must call startInspections afterwards.
 */
#include "ui/ObjectTableModel.h"

#include "checks/Checks.h"
#include "jobs/Manifest.h"
#include "object/Keywords.h"
#include "platform/Process.h"
#include "texture/TextureCache.h"
#include "ui/MessageBox.h"
#include "ui/TextureView.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFutureWatcher>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mwui {

namespace {

// Rows inspected by one task: enough to keep the pool's threads busy without a task a row.
constexpr int RowsPerTask = 16;
// The longer side of a thumbnail, in texels: a row of the table is a little higher.
constexpr int ThumbnailSide = 32;
// Keyed thumbnails kept for painting: a few pages of rows, each with a texture and key of its own.
constexpr int KeyedThumbnails = 256;

// Whether given.plain holds this key is what marks a texture map as set, so an empty value under
// it still differs from no value.
const QByteArray TextureKey = QByteArray(slt::TextureMapKeyword);

std::optional<QRgb> keyOf(const slt::ObjectFacts &facts)
{
    // An empty key text means the colour key is off; the channels are read only when there is one.
    // Channels 255, 0, 255 give 0xFFFF00FF, as qRgb makes the colour opaque.
    if (facts.colorKey.isEmpty())
        return std::nullopt;
    return qRgb(facts.channels[0], facts.channels[1], facts.channels[2]);
}

QString textOfBytes(const QByteArray &bytes)
{
    // Names are one byte a character as the file holds them, unless they read as UTF-8.
    const QString utf8 = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 decode to replacement characters and do not encode back to
    // themselves. A lone E9 would come back as EF BF BD, so it is read as Latin-1 and shows as é.
    return utf8.toUtf8() == bytes ? utf8 : QString::fromLatin1(bytes);
}

} // namespace

QString buildStateText(ObjectTableModel::BuildState state, const QString &reason)
{
    // Without a default a compiler can point out a state added to the enum later; the return below
    // covers a value outside it.
    switch (state) {
    case ObjectTableModel::BuildState::None:
        return QString();
    case ObjectTableModel::BuildState::Waiting:
        return ObjectTableModel::tr("waiting");
    case ObjectTableModel::BuildState::Written:
        return ObjectTableModel::tr("written");
    case ObjectTableModel::BuildState::Refused:
        return ObjectTableModel::tr("refused: %1").arg(translatedMessage(reason));
    case ObjectTableModel::BuildState::Failed:
        return ObjectTableModel::tr("failed: %1").arg(translatedMessage(reason));
    case ObjectTableModel::BuildState::Stopped:
        return ObjectTableModel::tr("stopped");
    }
    return QString();
}

// The cache is held by a shared pointer because running tasks hold it too: one that outlasts the
// model still has a cache to work with.
ObjectTableModel::ObjectTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_cache(std::make_shared<slt::TextureCache>(ThumbnailSide)),
      m_keyed(KeyedThumbnails)
{
}

ObjectTableModel::~ObjectTableModel() = default;

void ObjectTableModel::reset(std::vector<Row> rows)
{
    beginResetModel();
    // Batches still running carry the old number and are dropped in deliver. The generation could
    // not tell them apart, since new rows start at 0 again and an old row number may name a
    // different object now.
    ++m_listing;
    m_rows = std::move(rows);
    m_keyed.clear();
    // The queue holds row numbers, which mean nothing for the new rows. m_queued must have one
    // flag for each row, as schedule and prefer index it unchecked.
    m_queue.clear();
    m_queued.assign(m_rows.size(), 0);
    m_pendingCount = 0;
    endResetModel();
    // Rows with a problem are neither inspected nor counted: three rows of which one is at fault
    // leave two pending.
    for (int i = 0; i < count(); ++i)
        if (m_rows[std::size_t(i)].problem.isEmpty()) {
            ++m_pendingCount;
            schedule(i);
        }
    // With nothing pending no result will arrive to announce the end, so an empty listing, or one
    // of faulty rows only, is announced here.
    startInspections();
    if (m_pendingCount == 0)
        emit inspected();
}

void ObjectTableModel::setObjects(const std::vector<slt::FoundObject> &found, const QString &outputFolder,
                                  const QString &pattern)
{
    std::vector<Row> rows;
    rows.reserve(found.size());
    for (const slt::FoundObject &f : found) {
        Row r;
        r.given.lod0 = f.lod0;
        r.given.wording = slt::Request::Wording::Columns;
        // Kept as a suggestion and not as a set value, so that clearing a value the user sets
        // later brings it back.
        r.suggestedLOD1 = f.lod1;
        r.ownOutput = slt::outputPathFor(f.lod0, outputFolder, pattern);
        rows.push_back(std::move(r));
    }
    reset(std::move(rows));
}

void ObjectTableModel::setManifest(const slt::Manifest &manifest)
{
    std::vector<Row> rows;
    rows.reserve(manifest.rows.size());
    for (const slt::ManifestRow &m : manifest.rows) {
        Row r;
        r.given = m.request;
        r.given.wording = slt::Request::Wording::Columns;
        // LOD 1 and output move out of the request into the row's own fields, from which requestOf
        // fills them in again. LOD 1 counts as set even when empty, while an empty output is left
        // unset and falls back to ownOutput.
        r.lod1 = m.request.lod1;
        r.given.lod1.clear();
        r.given.output.clear();
        r.ownOutput = slt::outputPathFor(m.request.lod0, QString(), QString::fromLatin1(slt::DefaultOutputPattern));
        if (!m.request.output.isEmpty())
            r.output = m.request.output;
        r.problem = m.problem;
        rows.push_back(std::move(r));
    }
    reset(std::move(rows));
}

void ObjectTableModel::clear() { reset({}); }

namespace {

// What a row asks for: its values set, each row's own for the rest.
slt::Request requestOf(const ObjectTableModel::Row &r)
{
    // value_or falls back only where nothing is set. With a suggested b.slt, an lod1 of "" asks
    // for no LOD 1 at all, and an lod1 of nullopt asks for b.slt.
    slt::Request request = r.given;
    request.lod1 = r.lod1.value_or(r.suggestedLOD1);
    request.output = r.output.value_or(r.ownOutput);
    return request;
}

} // namespace

slt::Request ObjectTableModel::request(int i) const { return requestOf(row(i)); }

QString ObjectTableModel::shownPath(const QString &path) const
{
    if (path.isEmpty())
        return QString();
    // With the folder C:/a, C:/a/b/c.slt shows as b/c.slt in native separators. C:/d/c.slt would
    // be ../d/c.slt and is shown whole instead.
    const QString relative = m_folder.isEmpty() ? path : QDir(m_folder).relativeFilePath(path);
    return QDir::toNativeSeparators(relative.startsWith(QLatin1String("..")) ? path : relative);
}

QString ObjectTableModel::absolutePath(const QString &typed) const
{
    // Empty stays empty and does not become the folder itself: apply relies on this for an LOD 1
    // of none.
    if (typed.isEmpty())
        return QString();
    // The reverse of shownPath: a relative path starts at the folder, or at the process's current
    // directory when no folder is set. cleanPath then resolves the dots, so ../b.slt typed with
    // the folder C:/a gives C:/b.slt.
    const QString path = QDir::fromNativeSeparators(typed);
    return QDir::cleanPath(m_folder.isEmpty() ? QFileInfo(path).absoluteFilePath()
                                              : QDir(m_folder).absoluteFilePath(path));
}

ObjectTableModel::Value ObjectTableModel::valueOf(int column, bool *ok)
{
    // For a column that holds no settable value the result is still TextureMap, so a caller that
    // may pass such a column must look at ok.
    bool found = true;
    Value v = Value::TextureMap;
    switch (column) {
    case TextureMap: v = Value::TextureMap; break;
    case ColorKey: v = Value::ColorKey; break;
    case AutoLOD: v = Value::AutoLOD; break;
    case LOD1: v = Value::LOD1; break;
    case Output: v = Value::Output; break;
    default: found = false;
    }
    if (ok)
        *ok = found;
    return v;
}

// Changes only the row it is handed, which setValue makes a copy, and then checks the whole
// request, not just the new value.
std::optional<QString> ObjectTableModel::apply(Row &r, Value which, const std::optional<QString> &value) const
{
    switch (which) {
    case Value::TextureMap:
        if (value)
            r.given.plain.insert(TextureKey, *value);
        else
            r.given.plain.remove(TextureKey);
        break;
    case Value::ColorKey:
        // Two fields hold three cases: nullopt clears both and gives the row's own key, "" sets
        // noColorKey, and other text sets colorKey. Resetting first keeps the two from being set
        // together.
        r.given.colorKey.reset();
        r.given.noColorKey = value && value->isEmpty();
        if (value && !value->isEmpty())
            r.given.colorKey = value->trimmed();
        break;
    case Value::AutoLOD:
        r.given.autoLOD = value;
        break;
    case Value::LOD1:
        r.lod1 = value ? std::optional<QString>(absolutePath(*value)) : std::nullopt;
        break;
    case Value::Output:
        // An empty output is none: the row's own stands.
        r.output = value && !value->isEmpty() ? std::optional<QString>(absolutePath(*value)) : std::nullopt;
        break;
    }
    return slt::requestProblem(requestOf(r));
}

std::optional<QString> ObjectTableModel::setValue(const QList<int> &rows, Value which,
                                                  const std::optional<QString> &value)
{
    // A locked model answers nullopt, as it does for an accepted value. setData and
    // canDropMimeData therefore test the lock themselves.
    if (m_locked)
        return std::nullopt;
    // Every row is tried first: one refused value changes none of them.
    std::vector<Row> changed;
    for (int i : rows) {
        Row r = row(i);
        if (std::optional<QString> problem = apply(r, which, value))
            return problem;
        changed.push_back(std::move(r));
    }
    // Only the parts apply can change are copied back. Were a row listed twice, a copy of the
    // whole row would bring back the facts and generation from before the first changedRow, and
    // the row would be counted as pending twice.
    for (qsizetype k = 0; k < rows.size(); ++k) {
        Row &r = m_rows[std::size_t(rows[k])];
        r.given = changed[std::size_t(k)].given;
        r.lod1 = changed[std::size_t(k)].lod1;
        r.output = changed[std::size_t(k)].output;
        changedRow(rows[k]);
    }
    // Started once after all rows are queued, so that the batches fill up instead of going out a
    // row at a time.
    startInspections();
    return std::nullopt;
}

std::optional<QString> ObjectTableModel::setOutputs(const QList<int> &rows, const QString &outputFolder,
                                                    const QString &pattern)
{
    if (m_locked)
        return std::nullopt;
    // The pattern is the same for all rows, so one check before the loop is enough to leave them
    // untouched when it is refused.
    if (std::optional<QString> problem = slt::namePatternProblem(pattern))
        return problem;
    const QString folder = outputFolder.isEmpty() ? QString() : absolutePath(outputFolder);
    for (int i : rows) {
        // Stored as a set value: the row shows it in bold, and setValue with nullopt returns to
        // ownOutput.
        m_rows[std::size_t(i)].output = slt::outputPathFor(row(i).given.lod0, folder, pattern);
        changedRow(i);
    }
    startInspections();
    return std::nullopt;
}

void ObjectTableModel::setTicked(const QList<int> &rows, bool ticked)
{
    // A tick is no part of the request, so it neither queues an inspection nor heeds the lock. The
    // accessible text is named as well because it words the same state.
    for (int i : rows) {
        m_rows[std::size_t(i)].ticked = ticked;
        emit dataChanged(index(i, Tick), index(i, Tick), {Qt::CheckStateRole, Qt::AccessibleTextRole});
    }
}

QList<int> ObjectTableModel::tickedRows() const
{
    QList<int> out;
    for (int i = 0; i < count(); ++i)
        if (row(i).ticked)
            out << i;
    return out;
}

void ObjectTableModel::setBuildState(int i, BuildState state, const QString &reason)
{
    // The row number must be valid, as it is not checked here. The facts and the generation stay,
    // since a build changes none of the row's values.
    Row &r = m_rows[std::size_t(i)];
    r.state = state;
    r.reason = reason;
    emit dataChanged(index(i, Status), index(i, Status));
}

void ObjectTableModel::changedRow(int i)
{
    Row &r = m_rows[std::size_t(i)];
    // An inspection of the former values may be under way; its older number makes deliver skip it.
    // The build state goes too, as it spoke of those values.
    ++r.generation;
    r.state = BuildState::None;
    r.reason.clear();
    // Must be tested before problem and facts are cleared below. A row with neither is pending
    // already: a finished row changed twice in quick succession adds one to the count, not two.
    if (r.facts || !r.problem.isEmpty())
        ++m_pendingCount;
    // Values set in the window make the row what they say; a manifest's own fault no longer stands.
    r.problem.clear();
    r.facts.reset();
    schedule(i);
    emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
}

void ObjectTableModel::schedule(int i)
{
    // One entry is enough even if the row changes again while it waits, because its request is
    // read only when it leaves the queue.
    if (m_queued[std::size_t(i)])
        return;
    m_queued[std::size_t(i)] = 1;
    m_queue.push_back(i);
}

void ObjectTableModel::prefer(QList<int> rows)
{
    // Moved to the front, in their order; those already under way or done stay as they are.
    std::sort(rows.begin(), rows.end());
    // Sorting has put duplicates side by side, so comparing with the last one kept drops them; the
    // search below needs the order too. With 0 to 9 queued, preferring 7, 5, 5 gives 5, 7, 0, 1,
    // 2, 3, 4, 6, 8, 9.
    std::vector<int> front;
    for (int i : rows)
        if (i >= 0 && i < count() && m_queued[std::size_t(i)] && (front.empty() || front.back() != i))
            front.push_back(i);
    if (front.empty())
        return;
    std::deque<int> rest;
    for (int i : m_queue)
        if (!std::binary_search(front.begin(), front.end(), i))
            rest.push_back(i);
    m_queue.assign(front.begin(), front.end());
    m_queue.insert(m_queue.end(), rest.begin(), rest.end());
    startInspections();
}

void ObjectTableModel::startInspections()
{
    const int most = std::max(1, QThread::idealThreadCount());
    // No more batches are handed out than there are threads, so the rest stays in m_queue where
    // prefer can still reorder it. With 100 rows and 4 threads, 64 rows go out and 36 wait.
    while (m_running < most && !m_queue.empty()) {
        std::vector<std::pair<int, quint64>> ids;
        std::vector<slt::Request> requests;
        while (!m_queue.empty() && int(ids.size()) < RowsPerTask) {
            const int i = m_queue.front();
            m_queue.pop_front();
            // Cleared as the row leaves the queue, so that a change made during its inspection can
            // queue it again.
            m_queued[std::size_t(i)] = 0;
            // The generation and the request are taken together here; deliver compares the number
            // to know whether the facts still fit the values.
            ids.emplace_back(i, row(i).generation);
            requests.push_back(request(i));
        }
        std::shared_ptr<slt::TextureCache> cache = m_cache;
        auto *watcher = new QFutureWatcher<std::vector<Result>>(this);
        const quint64 listing = m_listing;
        // Connected before setFuture, so that even a task that ends at once is noticed. With the
        // model as context the lambda runs in its thread and is not called once the model is gone.
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, listing] {
            --m_running;
            deliver(watcher->result(), listing);
            watcher->deleteLater();
            startInspections();
            // The counts asked for are made: the full textures go until a key changes again.
            if (m_running == 0) {
                m_cache->releaseTexels();
                mw::returnFreeMemory();
            }
        });
        ++m_running;
        // The lists are captured by copy, so the task never reads m_rows, which may change or be
        // replaced meanwhile.
        watcher->setFuture(QtConcurrent::run([ids, requests, cache] {
            std::vector<Result> out;
            for (std::size_t k = 0; k < ids.size(); ++k)
                out.push_back({ids[k].first, ids[k].second,
                               std::make_shared<slt::ObjectFacts>(slt::inspectObject(requests[k], *cache))});
            return out;
        }));
    }
}

void ObjectTableModel::deliver(const std::vector<Result> &results, quint64 listing)
{
    // Checked before any row is touched, since the row numbers of an old listing may lie beyond
    // the end of the new one.
    if (listing != m_listing)
        return;
    int first = -1;
    int last = -1;
    const auto flush = [&] {
        if (first >= 0)
            emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
        first = last = -1;
    };
    for (const Result &result : results) {
        Row &r = m_rows[std::size_t(result.row)];
        if (r.generation != result.generation)
            continue;
        // The row counts as pending until its first facts arrive, so the count falls once for each
        // row.
        if (!r.facts)
            --m_pendingCount;
        r.facts = result.facts;
        // One change for each run of neighbouring rows.
        if (first >= 0 && result.row != last + 1)
            flush();
        // Results for rows 4, 5, 6 and 9 send two signals: 4 to 6 when 9 breaks the run, and 9
        // from the flush after the loop.
        if (first < 0)
            first = result.row;
        last = result.row;
    }
    flush();
    // Comes again after a later change of values, once the rows it made pending have their facts.
    if (m_pendingCount == 0)
        emit inspected();
}

// The table is flat: a cell has no children, so a valid parent gives no rows, and below no
// columns.
int ObjectTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

int ObjectTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString ObjectTableModel::displayText(const Row &r, int column) const
{
    // Without usable facts, while inspecting or after a refusal, the AutoLOD, texture and colour
    // key cells show what was asked for; with them, what the inspection found.
    const slt::ObjectFacts *f = r.facts.get();
    switch (column) {
    case Path:
        return shownPath(r.given.lod0);
    case Levels:
        return f && f->levels > 0 ? QString::number(f->levels) : QString();
    case AutoLOD:
        if (f && !f->refused)
            return f->autoLOD;
        return r.given.autoLOD.value_or(QString());
    case TextureMap: {
        if (!f || f->refused)
            return r.given.plain.value(TextureKey);
        const QString name = textOfBytes(f->textureMap);
        // No path and no name means the object has no texture; a name without a path is one that
        // was not found.
        if (f->texturePath.isEmpty())
            return name.isEmpty() ? tr("none") : tr("%1 (not found)").arg(name);
        return name;
    }
    case ColorKey:
        if (!f || f->refused)
            return r.given.noColorKey ? tr("off") : r.given.colorKey.value_or(QString());
        return f->colorKey.isEmpty() ? tr("off") : f->colorKey;
    case LOD1:
        return shownPath(r.lod1.value_or(r.suggestedLOD1));
    case Output:
        return shownPath(r.output.value_or(r.ownOutput));
    case Findings: {
        // The order matters: a row with a problem of its own is not queued, so asking for facts
        // first would leave it at "checking..." for good.
        if (!r.problem.isEmpty())
            return translatedMessage(r.problem);
        if (!f)
            return tr("checking...");
        if (f->refused)
            return translatedMessage(f->problem);
        QStringList words;
        // Warnings that share a meaning show it once; a code without a meaning shows as itself.
        // The tooltip has the full texts.
        for (const slt::Warning &w : f->warnings) {
            const char *meaning = slt::warningMeaning(w.code);
            const QString word = meaning ? QCoreApplication::translate("Checks", meaning) : w.code;
            if (!words.contains(word))
                words << word;
        }
        return words.join(QLatin1String("; "));
    }
    case Status:
        return buildStateText(r.state, r.reason);
    default:
        return QString();
    }
}

QImage ObjectTableModel::thumbnail(const Row &r) const
{
    if (!r.facts || r.facts->refused || !r.facts->texture)
        return QImage();
    const std::shared_ptr<const slt::TextureCache::Entry> &texture = r.facts->texture;
    const std::optional<QRgb> key = keyOf(*r.facts);
    // A key widened to qint64 is never negative, so -1 can stand for no key: 0xFFFF00FF becomes
    // 4294902015.
    const std::pair<const void *, qint64> id{texture.get(), key ? qint64(*key) : -1};
    if (const Keyed *keyed = m_keyed.object(id))
        return keyed->image;
    // A thumbnail is small: keyed here in a few microseconds, its texture decoded long before.
    auto *keyed = new Keyed{texture, keyedTexture(*texture->load.image, key.has_value(), key.value_or(0),
                                                  slt::DefaultColorKeyTolerance)};
    // Copied before the insert, because the cache then owns the entry and may delete it to make
    // room. The copy shares its pixels and costs little.
    const QImage image = keyed->image;
    m_keyed.insert(id, keyed);
    return image;
}

QVariant ObjectTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row &r = row(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(r, column);
    // Gives the bare value without words such as "off" or "(not found)", which would otherwise end
    // up in the editor and be stored.
    case Qt::EditRole:
        switch (column) {
        case TextureMap:
            // A set name comes first, even an empty one; otherwise the editor starts with the name
            // the inspection found.
            if (r.given.plain.contains(TextureKey) || !r.facts)
                return r.given.plain.value(TextureKey);
            return textOfBytes(r.facts->textureMap);
        case ColorKey:
            return r.given.noColorKey ? QString()
                   : r.given.colorKey ? *r.given.colorKey
                   : r.facts          ? r.facts->colorKey
                                      : QString();
        default:
            return displayText(r, column);
        }
    case Qt::ToolTipRole:
        switch (column) {
        case Path:
            return QDir::toNativeSeparators(r.given.lod0);
        case LOD1:
            return QDir::toNativeSeparators(r.lod1.value_or(r.suggestedLOD1));
        case Output:
            return QDir::toNativeSeparators(r.output.value_or(r.ownOutput));
        case TextureMap:
            return r.facts ? QDir::toNativeSeparators(r.facts->texturePath) : QString();
        case Findings: {
            // Without warnings to list, the tooltip repeats the cell: the problem, the refusal or
            // that the check is still running.
            if (!r.facts || r.facts->refused)
                return displayText(r, column);
            QStringList texts;
            for (const slt::Warning &w : r.facts->warnings)
                texts << translatedMessage(w.text);
            return texts.join(QLatin1Char('\n'));
        }
        case Status:
            return displayText(r, column);
        default:
            return {};
        }
    case Qt::CheckStateRole:
        if (column == Tick)
            return r.ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::AccessibleTextRole:
        // What a screen reader says of a cell that shows no text; the rest read as they show.
        if (column == Tick)
            return r.ticked ? tr("ticked") : tr("not ticked");
        if (column == Findings && r.problem.isEmpty() && r.facts && !r.facts->refused && r.facts->warnings.isEmpty())
            return tr("no findings");
        return {};
    case Qt::DecorationRole:
        if (column == ColorKey && r.facts && !r.facts->refused)
            if (const std::optional<QRgb> key = keyOf(*r.facts))
                return QColor(*key);
        return {};
    case Qt::FontRole: {
        // What the user set shows apart from each row's own.
        bool given = false;
        switch (column) {
        case TextureMap: given = r.given.plain.contains(TextureKey); break;
        case ColorKey: given = r.given.colorKey || r.given.noColorKey; break;
        case AutoLOD: given = r.given.autoLOD.has_value(); break;
        case LOD1: given = r.lod1.has_value(); break;
        case Output: given = r.output.has_value(); break;
        default: break;
        }
        // No value leaves the view's own font in place.
        if (!given)
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    case ThumbnailRole:
        return column == TextureMap ? QVariant(thumbnail(r)) : QVariant();
    case ProblemsRole:
        // A row still being inspected counts as having no problems until its facts arrive.
        return !r.problem.isEmpty() || (r.facts && (r.facts->refused || !r.facts->warnings.isEmpty()));
    case ProblemRole:
        // Left as the core words it, where the Findings column translates it.
        return !r.problem.isEmpty() ? r.problem : r.facts && r.facts->refused ? r.facts->problem : QString();
    default:
        return {};
    }
}

QVariant ObjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A screen reader says the short headings whole.
    if (orientation == Qt::Horizontal && role == Qt::AccessibleTextRole) {
        if (section == Tick)
            return tr("Ticked to build");
        if (section == Levels)
            return tr("Levels of detail");
        // The other headings are read out as they are displayed.
        role = Qt::DisplayRole;
    }
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Tick:
        return role == Qt::DisplayRole ? tr("Build") : tr("Ticked rows are built (Space ticks the selected rows)");
    case Path: return tr("LOD 0 source");
    case Levels: return role == Qt::DisplayRole ? tr("LODs") : tr("Levels of detail of the output");
    case AutoLOD: return tr("AutoLOD");
    case TextureMap: return tr("Texture map");
    case ColorKey: return tr("Colour key");
    case LOD1: return tr("LOD 1 source");
    case Output: return tr("Output");
    case Findings: return tr("Findings");
    case Status: return tr("Build status");
    default: return {};
    }
}

Qt::ItemFlags ObjectTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell takes drops, since a dropped file goes to the row whatever column it lands on.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (index.column() == Tick)
        f |= Qt::ItemIsUserCheckable;
    bool editable = false;
    valueOf(index.column(), &editable);
    if (editable && !m_locked)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ObjectTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    // Handled before the lock is tested: rows can be ticked and unticked while values are locked.
    if (role == Qt::CheckStateRole && index.column() == Tick) {
        setTicked({index.row()}, value.toInt() == Qt::Checked);
        return true;
    }
    bool editable = false;
    const Value which = valueOf(index.column(), &editable);
    if (role != Qt::EditRole || !editable || m_locked)
        return false;
    // An editor closed without a change ends here. Otherwise the row's own value would be stored
    // as if the user had set it, turn bold and start another inspection.
    if (value.toString() == data(index, Qt::EditRole).toString())
        return false;
    // The value is passed as text and never as nullopt, so an emptied cell sets "": no colour key,
    // no LOD 1, but for the output the row's own again.
    if (const std::optional<QString> problem = setValue({index.row()}, which, value.toString())) {
        emit valueRefused(*problem);
        return false;
    }
    return true;
}

QStringList ObjectTableModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

Qt::DropActions ObjectTableModel::supportedDropActions() const { return Qt::CopyAction | Qt::LinkAction; }

namespace {

// The one local SLT file dropped, or "".
QString droppedSlt(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return QString();
    // Only the name's ending is tested, in either case; whether the file can be used is left to
    // the request check and the inspection.
    const QString path = data->urls().first().toLocalFile();
    return path.endsWith(QLatin1String(".slt"), Qt::CaseInsensitive) ? path : QString();
}

} // namespace

bool ObjectTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                       const QModelIndex &parent) const
{
    // A valid parent means the file is over a cell; between rows or below them there is no row to
    // give it to.
    return parent.isValid() && !m_locked && !droppedSlt(data).isEmpty();
}

bool ObjectTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // On a cell the target is the parent, so the row and column arguments are not used to find it.
    // The file then takes the same way as a typed LOD 1, refusal included.
    if (const std::optional<QString> problem = setValue({parent.row()}, Value::LOD1, droppedSlt(data))) {
        emit valueRefused(*problem);
        return false;
    }
    return true;
}

} // namespace mwui
