#include "jobs/Batch.h"

#include "jobs/ObjectBuild.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "format/SourceFiles.h"
#include "save/Output.h"
#include "texture/TextureLookups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <deque>
#include <exception>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace slt {

namespace {

// How long written temporaries wait for their flush at most, and how many do in all.
constexpr qint64 WaveMs = 1000;
constexpr size_t WaveRows = 4096;
constexpr qint64 ProgressMs = 100;

struct OutputFolder;

struct RowResult {
    size_t index = 0; // in the manifest's rows
    RowOutcome outcome;
    std::unique_ptr<mw::DurableFile> staged;
    std::shared_ptr<OutputFolder> outputFolder; // the open folder it was staged in, if any
    const char *procedure = "";
    // While staged: the flush that puts it on disk, its folder, its file system's key and when it
    // was written.
    quint64 flush = 0;
    QString folder;
    QString fileSystem;
    qint64 stagedAt = 0;
};

// A path's key in any case where the file system ignores case.
QString caseKey(const QString &path) { return mw::namesIgnoreCase() ? path.toCaseFolded() : path; }

// A path's folder as spelled ("." for none) and its name.
std::pair<QString, QString> splitPath(const QString &path)
{
    qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    slash = qMax(slash, path.lastIndexOf(QLatin1Char('\\')));
#endif
    if (slash < 0)
        return {QStringLiteral("."), path};
    return {slash == 0 ? path.left(1) : path.left(slash), path.mid(slash + 1)};
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

// An output folder the rows save into, opened once; stale once it was found moved or replaced,
// after which its rows go by path.
struct OutputFolder {
    std::shared_ptr<mw::Folder> folder;
    QString spelling;
    std::atomic<bool> stale{false};
};

// Where a row's output goes, as the conflict pass found it.
struct RowTarget {
    std::shared_ptr<OutputFolder> folder; // open; nullptr: by path
    QString name;
    mw::Folder::Kind kind = mw::Folder::Kind::Absent;
};

// The keys of a row's sources and output ("" for a file it does not name).
struct RowKeys {
    QString lod0, lod1, output;
    bool outputIsManifest = false; // the same file on disk, whatever the spelling or link
    RowTarget target;
};

bool sameFile(const std::optional<mw::FileIdentity> &a, const std::optional<mw::FileIdentity> &b)
{
    return a && b && a->device == b->device && a->inode == b->inode;
}

// A folder with this many names in the manifest is read once instead of each name looked up.
constexpr int ListFrom = 64;

// The folders the rows name, each looked up once: one key for every spelling of a path (the
// folder through its links, the file through its own when it is one), and what is there.
class Folders {
public:
    // Every folder the rows name, and how many of their files lie in each; then opens them, and
    // keeps up to keepOpen output folders open, those with the most outputs first.
    Folders(const std::vector<ManifestRow> &rows, int keepOpen)
    {
        QHash<QString, int> names, outputs;
        for (const ManifestRow &row : rows) {
            if (!row.problem.isEmpty())
                continue;
            const Request &r = row.request;
            for (const QString *p : {&r.lod0, &r.lod1, &r.output})
                if (!p->isEmpty() && !isStandardStream(*p))
                    ++names[splitPath(*p).first];
            if (!r.output.isEmpty() && !isStandardStream(r.output))
                ++outputs[splitPath(r.output).first];
        }
        std::vector<std::pair<int, QString>> byOutputs;
        for (auto it = outputs.cbegin(); it != outputs.cend(); ++it)
            byOutputs.emplace_back(-it.value(), it.key());
        std::sort(byOutputs.begin(), byOutputs.end());
        QSet<QString> kept;
        for (const auto &[count, spelling] : byOutputs) {
            if (int(kept.size()) >= keepOpen)
                break;
            kept.insert(spelling);
        }
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const bool keep = kept.contains(it.key());
            std::shared_ptr<mw::Folder> folder = mw::Folder::open(it.key(), it.value() >= ListFrom, keep);
            m_folders.insert(it.key(), folder);
            if (keep && folder && folder->isOpen()) {
                auto use = std::make_shared<OutputFolder>();
                use->folder = folder;
                use->spelling = it.key();
                m_open.insert(it.key(), use);
            }
        }
    }

    int openCount() const { return int(m_open.size()); }

    struct Found {
        QString key;
        mw::Folder::Entry entry;
        std::shared_ptr<mw::Folder> folder;
        QString name;
    };
    // Safe in several threads at once: nothing changes after the constructor.
    Found find(const QString &path) const
    {
        const auto [spelling, name] = splitPath(path);
        Found out;
        out.name = name;
        out.folder = m_folders.value(spelling);
        if (!out.folder || !isPlainName(name)) {
            // As the system would take it, with its folder's links where they can be followed.
            const QFileInfo info(path);
            const QString canonical = info.canonicalFilePath();
            out.key = caseKey(!canonical.isEmpty() ? canonical : QDir::cleanPath(info.absoluteFilePath()));
            out.entry.kind = mw::Folder::Kind::Other;
            out.folder.reset();
            return out;
        }
        out.entry = out.folder->entry(name);
        if (out.entry.kind == mw::Folder::Kind::Link) {
            const QString target = QFileInfo(path).canonicalFilePath();
            if (!target.isEmpty()) {
                out.key = caseKey(target);
                return out;
            }
        }
        out.key = caseKey(out.folder->path() + QLatin1Char('/') + name);
        return out;
    }

    std::shared_ptr<OutputFolder> openFolder(const QString &path) const { return m_open.value(splitPath(path).first); }

private:
    QHash<QString, std::shared_ptr<mw::Folder>> m_folders; // by spelling; nullptr: not found
    QHash<QString, std::shared_ptr<OutputFolder>> m_open;
};

// The rows are shared out among up to jobs threads, each looking at its rows' names in the
// folders looked up once; those a thread could not do (it did not start, or failed) are done
// here after.
std::vector<RowKeys> keysOf(const std::vector<ManifestRow> &rows, const Folders &folders,
                            const std::optional<mw::FileIdentity> &manifest, int jobs)
{
    std::vector<RowKeys> keys(rows.size());
    const auto fill = [&rows, &keys, &manifest, &folders](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const Request &r = rows[i].request;
            if (!rows[i].problem.isEmpty())
                continue;
            if (!r.lod0.isEmpty())
                keys[i].lod0 = folders.find(r.lod0).key;
            if (!r.lod1.isEmpty())
                keys[i].lod1 = folders.find(r.lod1).key;
            if (r.output.isEmpty())
                continue;
            const Folders::Found found = folders.find(r.output);
            keys[i].output = found.key;
            if (manifest && found.entry.kind != mw::Folder::Kind::Absent) {
                if (found.entry.inode != 0)
                    keys[i].outputIsManifest =
                        found.entry.device == manifest->device && found.entry.inode == manifest->inode;
                else
                    keys[i].outputIsManifest = sameFile(manifest, mw::identityOf(r.output));
            }
            if (std::shared_ptr<OutputFolder> open = folders.openFolder(r.output)) {
                keys[i].target.folder = std::move(open);
                keys[i].target.name = found.name;
                keys[i].target.kind = found.entry.kind;
            }
        }
    };
    constexpr size_t RowsAThread = 512;
    const size_t parts = qBound(size_t(1), rows.size() / RowsAThread, size_t(qMax(1, jobs)));
    const size_t each = (rows.size() + parts - 1) / parts;
    std::vector<std::thread> helpers;
    std::vector<char> done(parts, 0);
    for (size_t k = 1; k < parts; ++k) {
        try {
            helpers.emplace_back([&, k] {
                try {
                    fill(k * each, qMin(rows.size(), (k + 1) * each));
                    done[k] = 1;
                } catch (...) {
                }
            });
        } catch (const std::system_error &) {
            break;
        }
    }
    // The threads see this thread's variables: each is joined before a failure here goes on.
    std::exception_ptr failed;
    try {
        fill(0, qMin(rows.size(), each));
    } catch (...) {
        failed = std::current_exception();
    }
    for (std::thread &t : helpers)
        t.join();
    if (failed)
        std::rethrow_exception(failed);
    for (size_t k = 1; k < parts; ++k)
        if (!done[k])
            fill(k * each, qMin(rows.size(), (k + 1) * each));
    return keys;
}

// The rows that would get in each other's way, with the reason; "" for the others.
std::vector<QString> conflicts(const Manifest &manifest, const std::vector<RowKeys> &keys)
{
    const std::vector<ManifestRow> &rows = manifest.rows;
    std::vector<QString> out(rows.size());
    QHash<QString, QList<int>> readers; // a source's key: the rows that read it
    for (size_t i = 0; i < rows.size(); ++i)
        for (const QString *source : {&keys[i].lod0, &keys[i].lod1})
            if (!source->isEmpty())
                readers[*source] << rows[i].number;
    QHash<QString, int> writer;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString &outputKey = keys[i].output;
        if (outputKey.isEmpty())
            continue;
        const QString &output = rows[i].request.output;
        const int number = rows[i].number;
        if (keys[i].outputIsManifest) {
            out[i] = QStringLiteral("%1 is the manifest itself; a batch does not write over its own manifest")
                         .arg(output);
            continue;
        }
        const auto first = writer.constFind(outputKey);
        if (first != writer.constEnd()) {
            out[i] = QStringLiteral("%1 is also the output of row %2").arg(output).arg(*first);
            continue;
        }
        writer.insert(outputKey, number);
        // A row may replace its own source, but not a file another row is reading meanwhile.
        for (const int reader : readers.value(outputKey))
            if (reader != number) {
                out[i] = QStringLiteral("%1 is a source of row %2; the rows of a batch run at the same time, so "
                                        "one row cannot feed another")
                             .arg(output)
                             .arg(reader);
                break;
            }
    }
    return out;
}

// A row's outcome before anything was said about it.
RowOutcome outcomeOf(const ManifestRow &row, RowOutcome::Status status)
{
    RowOutcome o;
    o.row = row.number;
    o.line = row.line;
    o.lod0 = row.request.lod0;
    o.output = row.request.output;
    o.status = status;
    return o;
}

RowResult runRow(const ManifestRow &row, const QString &conflict, const RowTarget &target, const BatchOptions &options,
                 TextureLookups &textures)
{
    RowResult result;
    result.outcome = outcomeOf(row, RowOutcome::Failed);
    RowOutcome &out = result.outcome;
    mw::Report &report = out.report;
    const auto finish = [&](RowOutcome::Status status) {
        out.status = status;
        return std::move(result);
    };
    // The row's step: its outcomes into the report, true when it went through.
    const auto step = [&](const mw::Report &r) {
        report += r;
        return r.ok();
    };

    QString problem = !row.problem.isEmpty() ? row.problem : conflict;
    if (problem.isEmpty())
        problem = requestProblem(row.request).value_or(QString());
    if (!problem.isEmpty()) {
        report.add(mw::Outcome::refusal(QString(), problem));
        return finish(RowOutcome::Failed);
    }
    ObjectBuild job(row.request, &textures);
    if (!step(job.prepare()))
        return finish(RowOutcome::Failed);
    const bool checking = options.check || options.strict;
    // The findings; true when --strict holds the row back.
    const auto heldBack = [&] {
        out.warnings = job.warnings();
        if (!options.strict || out.warnings.isEmpty())
            return false;
        report.add(mw::Outcome::refusal(out.output, heldBackReason(out.warnings.size())));
        return true;
    };
    // A save that streams counts what the checks need in its own pass, so they come once the
    // output is complete and not yet in place. A dry run has them first, and so has a row that
    // would first make its folder, which a row held back must not leave.
    const bool checksFirst = checking && (options.dryRun || (options.makeFolders && !target.folder));
    if (!checking)
        out.warnings = job.changedValueWarnings(); // said in any case
    else if (checksFirst && heldBack())
        return finish(RowOutcome::HeldBack);
    if (options.dryRun)
        return finish(step(job.probe(options.makeFolders)) ? RowOutcome::WouldBeWritten : RowOutcome::Failed);
    if (options.makeFolders && !step(job.makeOutputFolder()))
        return finish(RowOutcome::Failed);
    // Its folder was looked up and opened before the rows ran: the save works relative to it.
    // A row flushed by itself is put in place now: its folder must still be where its path says.
    std::optional<mw::KnownTarget> known;
    if (target.folder && !target.folder->stale && options.sync == BatchOptions::Sync::Each
        && !target.folder->folder->isNamedBy(target.folder->spelling))
        target.folder->stale = true;
    if (target.folder && !target.folder->stale)
        known.emplace(row.request.output, target.folder->folder, target.name, target.kind);
    if (options.sync == BatchOptions::Sync::Each) {
        bool held = false;
        std::function<bool()> beforePublish;
        if (checking && !checksFirst)
            beforePublish = [&] {
                held = heldBack();
                return !held;
            };
        const mw::Report written = job.write(-1, beforePublish);
        if (held)
            return finish(RowOutcome::HeldBack);
        return finish(step(written) ? RowOutcome::Written : RowOutcome::Failed);
    }
    mw::Result<std::unique_ptr<mw::DurableFile>> staged = job.stage();
    // Not yet in its target's place: a row held back drops its temporary with it.
    if (checking && !checksFirst && heldBack())
        return finish(RowOutcome::HeldBack);
    report += staged.report;
    result.staged = std::move(staged.value).value_or(nullptr);
    if (result.staged && result.staged->folder())
        result.outputFolder = target.folder;
    result.procedure = job.model().saveProcedure();
    return finish(result.staged ? RowOutcome::Written : RowOutcome::Failed);
}

// A row that runs out of memory, or meets any other failure that was not reported, fails alone:
// nothing may leave a worker thread.
RowResult guardedRow(const ManifestRow &row, const QString &conflict, const RowTarget &target,
                     const BatchOptions &options, TextureLookups &textures)
{
    try {
        return runRow(row, conflict, target, options, textures);
    } catch (...) {
        RowResult r;
        r.outcome = outcomeOf(row, RowOutcome::Failed);
        r.outcome.report.add(mw::Outcome::runTimeError(row.request.lod0, QStringLiteral("batch"), mw::err::make(7)));
        return r;
    }
}

void failRow(RowResult &r, const mw::Error &error)
{
    r.outcome.status = RowOutcome::Failed;
    r.outcome.report.add(mw::Outcome::runTimeError(r.outcome.output, QString::fromLatin1(r.procedure), error));
    r.staged.reset(); // removes the temporary, when it is still there
}

// Not yet in place: dropping it removes its temporary, and its target does not change.
void stopRow(RowResult &r)
{
    r.outcome.status = RowOutcome::Stopped;
    r.staged.reset();
}

// The open files of the process besides its rows' (standard streams, the manifest, whatever the
// libraries hold), and those a running row holds at most: its sources, its texture, its output and
// a folder it flushes.
constexpr long ProcessFiles = 16;
constexpr long RowFiles = 4;

// The files the rows may hold open together.
long rowFileRoom(long openFileLimit) { return openFileLimit - ProcessFiles; }

// As many jobs as the limit on open files lets run, each with one written output waiting.
int jobsWithin(int jobs, long openFileLimit)
{
    return int(qBound(1L, rowFileRoom(openFileLimit) / (RowFiles + 1), long(jobs)));
}

// How many written outputs one worker may hold while they wait for their flush: each may hold a
// descriptor until it is published, so what the limit on open files leaves bounds them all.
size_t waitingLimit(int jobs, long openFileLimit, int openFolders)
{
    openFileLimit -= openFolders;
    const long all = qBound(long(jobs), rowFileRoom(openFileLimit) - long(jobs) * RowFiles, long(WaveRows));
    return size_t(qMax(1L, all / jobs));
}

// How many output folders may stay open for the whole batch: a part of what the jobs leave.
int foldersWithin(int jobs, long openFileLimit)
{
    return int(qBound(0L, (rowFileRoom(openFileLimit) - long(jobs) * (RowFiles + 1)) / 4, 64L));
}

// What the rows learn before they run: which would get in each other's way, and where each
// output goes.
struct Plan {
    std::vector<QString> conflict;
    std::vector<RowTarget> targets;
    int openFolders = 0;
};

Plan planOf(const Manifest &manifest, int jobs, long openFileLimit)
{
    Plan plan;
    const Folders folders(manifest.rows, foldersWithin(jobs, openFileLimit));
    // Read whole before any row runs, but a row that wrote over it would still lose it.
    const std::optional<mw::FileIdentity> manifestFile =
        isStandardStream(manifest.path) ? std::nullopt : mw::identityOf(manifest.path);
    std::vector<RowKeys> keys = keysOf(manifest.rows, folders, manifestFile, jobs);
    plan.conflict = conflicts(manifest, keys);
    plan.targets.reserve(keys.size());
    for (RowKeys &k : keys)
        plan.targets.push_back(std::move(k.target));
    plan.openFolders = folders.openCount();
    return plan;
}

// The rows one worker has written and not yet put in place, oldest first.
struct Worker {
    std::deque<RowResult> waiting;
    QHash<QString, QString> fileSystems; // a folder's file system key
};

// What the workers share. Each worker runs rows and puts its own in place once a flush of
// their file systems has put them on disk. A flush covers every temporary written before it
// started, so a row is covered by the first flush that starts after it was written; whichever
// worker needs a flush first makes it, for all of them.
class BatchRun {
public:
    BatchRun(const Manifest &manifest, const BatchOptions &options, int jobs, long openFileLimit)
        : m_rows(manifest.rows), m_plan(planOf(manifest, jobs, openFileLimit)), m_options(options),
          m_waitingLimit(waitingLimit(jobs, openFileLimit, m_plan.openFolders))
    {
        m_clock.start();
    }

    bool stopped() const { return m_options.stop && m_options.stop->load(); }
    qint64 elapsed() const { return m_clock.elapsed(); }
    qint64 processed() const { return m_processed.load(); }
    // Rows that were never taken up by a worker (after a stop), from here on.
    size_t firstNotTaken() const { return qMin(m_next.load(), m_rows.size()); }

    // Runs one row in the calling worker, and puts its waiting rows in place where they are on
    // disk. False once the worker has nothing left to do.
    bool step(Worker &w)
    {
        if (stopped()) {
            dropWaiting(w);
            return false;
        }
        const size_t i = m_next++;
        if (i >= m_rows.size()) {
            // The last rows: each waits for the flush that covers it.
            while (!w.waiting.empty() && !stopped())
                settle(w, true);
            dropWaiting(w);
            return false;
        }
        RowResult r = guardedRow(m_rows[i], m_plan.conflict[i], m_plan.targets[i], m_options, m_textures);
        r.index = i;
        ++m_processed;
        if (!r.staged) {
            std::vector<RowResult> one;
            one.push_back(std::move(r));
            deliver(one);
        } else {
            stage(w, std::move(r));
        }
        if (!w.waiting.empty())
            settle(w, w.waiting.size() >= m_waitingLimit || elapsed() - w.waiting.front().stagedAt >= WaveMs);
        return true;
    }

    // The rows that are done, in the order they were done.
    std::deque<RowResult> takeResults(int waitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_results.empty() && waitMs > 0 && m_running > 0)
            // A clock jump costs one progress tick at most.
            m_resultsReady.wait_until(lock, std::chrono::system_clock::now() + std::chrono::milliseconds(waitMs));
        std::deque<RowResult> out;
        out.swap(m_results);
        return out;
    }

    void workerStarts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_running;
    }
    void workerEnds()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
        m_resultsReady.notify_one();
    }
    bool workersDone()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_running == 0;
    }

private:
    void stage(Worker &w, RowResult r)
    {
        const QString folder = r.staged->targetFolder();
        const std::shared_ptr<mw::Folder> open = r.staged->folder();
        auto known = w.fileSystems.find(folder);
        if (known == w.fileSystems.end()) {
            // A folder whose file system is unknown is flushed by itself.
            const std::optional<quint64> fs = open ? open->fileSystem() : mw::DurableFile::fileSystemOf(folder);
            known = w.fileSystems.insert(folder, fs ? QString::number(*fs) : QStringLiteral("?") + folder);
        }
        r.folder = folder;
        r.fileSystem = *known;
        r.stagedAt = elapsed();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            r.flush = m_flushesStarted + 1;
            if (!m_unflushed.contains(r.fileSystem) || open)
                m_unflushed.insert(r.fileSystem, FlushTarget{folder, open});
        }
        w.waiting.push_back(std::move(r));
    }

    // Puts in place the worker's rows that a flush has put on disk; with flushNow, makes the
    // flush its oldest row waits for, or waits for it.
    void settle(Worker &w, bool flushNow)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const quint64 needed = w.waiting.front().flush;
        while (flushNow && m_flushesDone < needed && !stopped()) {
            if (m_flushing) {
                m_flushDone.wait(lock);
                continue;
            }
            m_flushing = true;
            const quint64 number = ++m_flushesStarted;
            QHash<QString, FlushTarget> folders;
            folders.swap(m_unflushed);
            lock.unlock();
            QHash<QString, mw::Error> failed;
            for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
                try {
                    if (it->open)
                        it->open->syncFileSystem();
                    else
                        mw::DurableFile::syncFileSystem(it->path);
                } catch (const mw::ErrorException &e) {
                    failed.insert(it.key(), e.error());
                }
            }
            lock.lock();
            if (!failed.isEmpty())
                m_flushFailures[number] = failed;
            m_flushesDone = number;
            m_flushing = false;
            m_flushDone.notify_all();
        }
        // The rows on disk by now, each with its flush's failure if it had one.
        size_t covered = 0;
        std::vector<std::optional<mw::Error>> failures;
        while (covered < w.waiting.size() && w.waiting[covered].flush <= m_flushesDone) {
            const RowResult &r = w.waiting[covered++];
            const auto f = m_flushFailures.find(r.flush);
            if (f != m_flushFailures.end() && f->second.contains(r.fileSystem))
                failures.push_back(f->second.value(r.fileSystem));
            else
                failures.push_back(std::nullopt);
        }
        lock.unlock();
        if (covered > 0)
            publish(w, covered, failures);
    }

    void publish(Worker &w, size_t count, const std::vector<std::optional<mw::Error>> &failures)
    {
        std::vector<RowResult> done;
        done.reserve(count);
        QHash<QString, std::optional<mw::Error>> folders; // of the rows put in place
        QHash<QString, std::shared_ptr<mw::Folder>> open; // those of them open, to flush
        QHash<const OutputFolder *, bool> named;          // still where the rows' paths say
        for (size_t k = 0; k < count; ++k) {
            RowResult r = std::move(w.waiting.front());
            w.waiting.pop_front();
            // An output folder opened before the rows ran, then moved or replaced: its path names
            // another folder now, which is not where these rows were written. They fail, leaving
            // nothing; later rows go by path.
            bool moved = false;
            if (const OutputFolder *f = r.outputFolder.get()) {
                auto it = named.find(f);
                if (it == named.end())
                    it = named.insert(f, !f->stale && f->folder->isNamedBy(f->spelling));
                moved = !*it;
                if (moved)
                    r.outputFolder->stale = true;
            }
            // A flush can take a while; a stop that came meanwhile still finds this target unchanged.
            if (stopped()) {
                stopRow(r);
            } else if (failures[k]) {
                failRow(r, *failures[k]);
            } else if (moved) {
                failRow(r, mw::err::make(mw::err::PathNotFound,
                                         QStringLiteral("its folder was moved or replaced while the batch ran")));
            } else {
                try {
                    // Beside the rows' own files, their outputs are no change to the listing
                    // their textures are looked up in.
                    m_textures.ownChange(r.outcome.output, [&] { r.staged->publish(); });
                    folders.insert(r.folder, std::nullopt);
                    if (std::shared_ptr<mw::Folder> f = r.staged->folder())
                        open.insert(r.folder, std::move(f));
                } catch (const mw::ErrorException &e) {
                    failRow(r, e.error());
                }
            }
            done.push_back(std::move(r));
        }
        // The new names on disk too, one flush a folder.
        for (auto it = folders.begin(); it != folders.end(); ++it) {
            try {
                if (const std::shared_ptr<mw::Folder> f = open.value(it.key()))
                    f->sync();
                else
                    mw::DurableFile::syncFolder(it.key());
            } catch (const mw::ErrorException &e) {
                *it = e.error();
            }
        }
        for (RowResult &r : done) {
            if (!r.staged)
                continue;
            // In place already: the row is written, complete and on disk; only its name may not be.
            if (const std::optional<mw::Error> &error = folders.value(r.folder))
                r.outcome.report.add(folderNotFlushed(r.outcome.output, *error));
            r.staged.reset();
        }
        deliver(done);
    }

    void dropWaiting(Worker &w)
    {
        std::vector<RowResult> done;
        for (RowResult &r : w.waiting) {
            stopRow(r);
            done.push_back(std::move(r));
        }
        w.waiting.clear();
        deliver(done);
    }

    void deliver(std::vector<RowResult> &done)
    {
        if (done.empty())
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (RowResult &r : done)
            m_results.push_back(std::move(r));
        m_resultsReady.notify_one();
    }

    const std::vector<ManifestRow> &m_rows;
    const Plan m_plan;
    const BatchOptions &m_options;
    // The rows' textures: rows side by side share their folder's listing.
    TextureLookups m_textures;
    const size_t m_waitingLimit;
    QElapsedTimer m_clock;
    std::atomic<size_t> m_next{0};
    std::atomic<qint64> m_processed{0};

    std::mutex m_mutex;
    std::condition_variable m_resultsReady;
    std::deque<RowResult> m_results;
    int m_running = 0;
    // The flushes: how many were started and are done, whether one runs now, the file systems
    // (each with a folder on it) written to since the last one started, and which failed.
    std::condition_variable m_flushDone;
    quint64 m_flushesStarted = 0;
    quint64 m_flushesDone = 0;
    bool m_flushing = false;
    struct FlushTarget {
        QString path;
        std::shared_ptr<mw::Folder> open; // flushed through it where there is one
    };
    QHash<QString, FlushTarget> m_unflushed;
    std::map<quint64, QHash<QString, mw::Error>> m_flushFailures;
};

// Hands the rows to the observer in the manifest's order, whatever order they come in.
class InOrder {
public:
    InOrder(BatchObserver &observer, BatchSummary &summary, BatchProgress &progress)
        : m_observer(observer), m_summary(summary), m_progress(progress)
    {
    }

    void add(size_t index, RowOutcome outcome)
    {
        count(outcome);
        m_held.emplace(index, std::move(outcome));
        while (!m_held.empty() && m_held.begin()->first == m_next) {
            m_observer.rowFinished(m_held.begin()->second);
            m_held.erase(m_held.begin());
            ++m_next;
        }
    }

private:
    void count(const RowOutcome &o)
    {
        switch (o.status) {
        case RowOutcome::Written:
        case RowOutcome::WouldBeWritten:
            ++m_summary.written;
            ++m_progress.written;
            break;
        case RowOutcome::Failed:
            ++m_summary.failed;
            ++m_progress.failed;
            break;
        case RowOutcome::HeldBack:
            ++m_summary.heldBack;
            ++m_progress.failed;
            break;
        case RowOutcome::Stopped:
            ++m_summary.stopped;
            break;
        }
        if (!o.warnings.isEmpty())
            ++m_summary.warned;
    }

    BatchObserver &m_observer;
    BatchSummary &m_summary;
    BatchProgress &m_progress;
    std::map<size_t, RowOutcome> m_held;
    size_t m_next = 0;
};

} // namespace

BatchSummary runBatch(const Manifest &manifest, const BatchOptions &options, BatchObserver &observer)
{
    const std::vector<ManifestRow> &rows = manifest.rows;
    int jobs = options.jobs > 0 ? options.jobs : QThread::idealThreadCount();
    jobs = int(qBound(qsizetype(1), qsizetype(jobs), qMax(qsizetype(1), qsizetype(rows.size()))));
    // More jobs than the open files allow would fail rows for want of a descriptor.
    const long openFiles = mw::openFileLimit();
    const int asked = jobs;
    jobs = jobsWithin(jobs, openFiles);
    if (jobs < asked && options.jobs > 0)
        observer.notice(QStringLiteral("the limit on open files (%1) lets %2 of %3 jobs run at once; the rows run "
                                       "on %2")
                            .arg(openFiles)
                            .arg(jobs)
                            .arg(asked));
    BatchRun run(manifest, options, jobs, openFiles);

    // Plain threads: the rows share out the work themselves. A thread the system will not start
    // is no reason to stop: the batch goes on with those that did, or in this thread alone.
    std::vector<std::thread> workers;
    workers.reserve(size_t(jobs));
    QString notStarted;
    for (int j = 0; j < jobs; ++j) {
        run.workerStarts();
        try {
            workers.emplace_back([&run] {
                Worker w;
                while (run.step(w)) {
                }
                run.workerEnds();
            });
        } catch (const std::system_error &e) {
            run.workerEnds();
            notStarted = QString::fromLocal8Bit(e.code().message().c_str());
            break;
        }
    }
    if (!notStarted.isEmpty())
        observer.notice(workers.empty()
                            ? QStringLiteral("no worker thread could be started (%1); the rows run one at a time")
                                  .arg(notStarted)
                            : QStringLiteral("only %1 of %2 worker threads could be started (%3); the rows run on %1")
                                  .arg(workers.size())
                                  .arg(jobs)
                                  .arg(notStarted));

    BatchSummary summary;
    summary.rows = qint64(rows.size());
    BatchProgress progress;
    progress.rows = summary.rows;
    progress.dryRun = options.dryRun;
    InOrder inOrder(observer, summary, progress);
    qint64 lastProgress = -ProgressMs;
    const auto report = [&](int waitMs) {
        for (RowResult &r : run.takeResults(waitMs))
            inOrder.add(r.index, std::move(r.outcome));
        if (run.elapsed() - lastProgress >= ProgressMs) {
            progress.processed = run.processed();
            progress.seconds = double(run.elapsed()) / 1000.0;
            observer.progress(progress);
            lastProgress = run.elapsed();
        }
    };
    if (workers.empty()) {
        Worker w;
        while (run.step(w))
            report(0);
    } else {
        while (!run.workersDone())
            report(int(ProgressMs));
    }
    for (std::thread &w : workers)
        w.join();
    report(0);
    // Rows that never started, after a stop.
    for (size_t i = run.firstNotTaken(); i < rows.size(); ++i)
        inOrder.add(i, outcomeOf(rows[i], RowOutcome::Stopped));
    summary.seconds = double(run.elapsed()) / 1e3;
    return summary;
}

} // namespace slt
