#include "jobs/Batch.h"

#include "jobs/ObjectBuild.h"
#include "platform/FileIO.h"
#include "platform/Process.h"
#include "format/SourceFiles.h"
#include "save/Output.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <deque>

namespace slt {

namespace {

// How long written temporaries wait for their flush at most, and how many do.
constexpr qint64 WaveMs = 1000;
constexpr size_t WaveRows = 4096;
constexpr qint64 ProgressMs = 100;

struct RowResult {
    RowOutcome outcome;
    std::unique_ptr<mw::DurableFile> staged;
    const char *procedure = "";
};

// A path's key in any case where the file system ignores case.
QString caseKey(const QString &path) { return mw::namesIgnoreCase() ? path.toCaseFolded() : path; }

// One key for every spelling of a path: the folder through its links, and the file through its
// own when it is one.
class PathKeys {
public:
    QString key(const QString &path)
    {
        const QFileInfo info(path);
        if (info.isSymLink()) {
            const QString target = info.canonicalFilePath();
            if (!target.isEmpty())
                return caseKey(target);
        }
        const QString folder = info.absolutePath();
        auto it = m_folders.find(folder);
        if (it == m_folders.end()) {
            QString canonical = QFileInfo(folder).canonicalFilePath();
            it = m_folders.insert(folder, canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
        }
        return caseKey(*it + QLatin1Char('/') + info.fileName());
    }

private:
    QHash<QString, QString> m_folders;
};

// The rows that would get in each other's way, with the reason; "" for the others.
std::vector<QString> conflicts(const Manifest &manifest)
{
    const std::vector<ManifestRow> &rows = manifest.rows;
    std::vector<QString> out(rows.size());
    PathKeys keys;
    std::vector<QString> outputKey(rows.size());
    QHash<QString, QList<int>> readers; // a source's key: the rows that read it
    for (size_t i = 0; i < rows.size(); ++i) {
        const Request &r = rows[i].request;
        if (!rows[i].problem.isEmpty())
            continue;
        for (const QString *source : {&r.lod0, &r.lod1})
            if (!source->isEmpty())
                readers[keys.key(*source)] << rows[i].number;
        if (!r.output.isEmpty())
            outputKey[i] = keys.key(r.output);
    }
    QHash<QString, int> writer;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (outputKey[i].isEmpty())
            continue;
        const QString &output = rows[i].request.output;
        const int number = rows[i].number;
        const auto first = writer.constFind(outputKey[i]);
        if (first != writer.constEnd()) {
            out[i] = QStringLiteral("%1 is also the output of row %2").arg(output).arg(*first);
            continue;
        }
        writer.insert(outputKey[i], number);
        // A row may replace its own source, but not a file another row is reading meanwhile.
        for (const int reader : readers.value(outputKey[i]))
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

RowResult runRow(const ManifestRow &row, const QString &conflict, const BatchOptions &options)
{
    RowResult result;
    RowOutcome &out = result.outcome;
    out.row = row.number;
    out.line = row.line;
    out.lod0 = row.request.lod0;
    out.output = row.request.output;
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
    ObjectBuild job(row.request);
    if (!step(job.prepare()))
        return finish(RowOutcome::Failed);
    if (options.check || options.strict)
        out.warnings = job.warnings();
    if (options.strict && !out.warnings.isEmpty()) {
        report.add(mw::Outcome::refusal(out.output, QStringLiteral("not written: %1 warning(s) and --strict")
                                                         .arg(out.warnings.size())));
        return finish(RowOutcome::HeldBack);
    }
    if (options.dryRun)
        return finish(step(job.probe(options.makeFolders)) ? RowOutcome::WouldBeWritten : RowOutcome::Failed);
    if (options.makeFolders && !step(job.makeOutputFolder()))
        return finish(RowOutcome::Failed);
    if (options.sync == BatchOptions::Sync::Each)
        return finish(step(job.write(-1)) ? RowOutcome::Written : RowOutcome::Failed);
    mw::Result<std::unique_ptr<mw::DurableFile>> staged = job.stage();
    report += staged.report;
    result.staged = std::move(staged.value).value_or(nullptr);
    result.procedure = job.model().saveProcedure();
    return finish(result.staged ? RowOutcome::Written : RowOutcome::Failed);
}

// A row that runs out of memory, or meets any other failure that was not reported, fails alone:
// nothing may leave a worker thread.
RowResult guardedRow(const ManifestRow &row, const QString &conflict, const BatchOptions &options)
{
    try {
        return runRow(row, conflict, options);
    } catch (...) {
        RowResult r;
        r.outcome.row = row.number;
        r.outcome.line = row.line;
        r.outcome.lod0 = row.request.lod0;
        r.outcome.output = row.request.output;
        r.outcome.status = RowOutcome::Failed;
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

// Makes the waiting temporaries durable and puts them in their targets' places. False when a
// stop request came before any was put in place: then none is, and the caller drops them.
template <class Stopped>
bool flushWave(std::vector<RowResult> &wave, Stopped &&stopped)
{
    // One flush for each file system the outputs lie on.
    QHash<QString, std::optional<quint64>> fileSystemOf;
    QHash<quint64, std::optional<mw::Error>> flushed;
    for (RowResult &r : wave) {
        const QString folder = r.staged->targetFolder();
        auto fs = fileSystemOf.find(folder);
        if (fs == fileSystemOf.end())
            fs = fileSystemOf.insert(folder, mw::DurableFile::fileSystemOf(folder));
        const quint64 key = fs->value_or(0);
        if (flushed.contains(key))
            continue;
        std::optional<mw::Error> error;
        try {
            mw::DurableFile::syncFileSystem(folder);
        } catch (const mw::ErrorException &e) {
            error = e.error();
        }
        flushed.insert(key, error);
    }
    // A flush can take a while; a stop that came meanwhile still finds every target unchanged.
    if (stopped())
        return false;
    QHash<QString, std::optional<mw::Error>> folders;
    for (RowResult &r : wave) {
        const QString folder = r.staged->targetFolder();
        if (const std::optional<mw::Error> &error = flushed.value(fileSystemOf.value(folder).value_or(0))) {
            failRow(r, *error);
            continue;
        }
        try {
            r.staged->publish();
            folders.insert(folder, std::nullopt);
        } catch (const mw::ErrorException &e) {
            failRow(r, e.error());
        }
    }
    // The new names on disk too, one flush a folder.
    for (auto it = folders.begin(); it != folders.end(); ++it) {
        try {
            mw::DurableFile::syncFolder(it.key());
        } catch (const mw::ErrorException &e) {
            *it = e.error();
        }
    }
    for (RowResult &r : wave) {
        if (!r.staged)
            continue;
        // Renamed already: the row is written, complete and on disk; only its name may not be.
        if (const std::optional<mw::Error> &error = folders.value(r.staged->targetFolder()))
            r.outcome.report.add(folderNotFlushed(r.outcome.output, *error));
        r.staged.reset();
    }
    return true;
}

// How many written outputs may wait for their flush at once: each may hold a descriptor until
// it is published, so the process's limit on open files bounds the wave.
size_t waveLimit(int jobs)
{
    // Room for standard streams, each job's open sources and whatever the libraries hold.
    const long reserve = 64 + long(jobs) * 4;
    const long limit = mw::openFileLimit();
    return size_t(qBound(16L, limit - reserve, long(WaveRows)));
}

} // namespace

BatchSummary runBatch(const Manifest &manifest, const BatchOptions &options, BatchObserver &observer)
{
    QElapsedTimer clock;
    clock.start();
    const std::vector<ManifestRow> &rows = manifest.rows;
    const std::vector<QString> conflict = conflicts(manifest);
    int jobs = options.jobs > 0 ? options.jobs : QThread::idealThreadCount();
    jobs = int(qBound(qsizetype(1), qsizetype(jobs), qMax(qsizetype(1), qsizetype(rows.size()))));
    const size_t maxWaiting = waveLimit(jobs);

    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable room; // a worker waits here while maxWaiting rows are in hand
    std::deque<RowResult> queue;
    int running = 0;
    size_t inHand = 0; // rows started and not yet reported, waiting ones included
    std::atomic<size_t> next{0};
    const auto stopped = [&options] { return options.stop && options.stop->load(); };
    const auto work = [&] {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                room.wait(lock, [&] { return inHand < maxWaiting || stopped(); });
                ++inHand;
            }
            const size_t i = stopped() ? rows.size() : next++;
            if (i >= rows.size()) {
                std::lock_guard<std::mutex> lock(mutex);
                --inHand;
                break;
            }
            RowResult r = guardedRow(rows[i], conflict[i], options);
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(r));
            ready.notify_one();
        }
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        ready.notify_one();
    };
    // Plain threads: the rows share out the work themselves, and every hand-over goes through
    // this one mutex. A thread the system will not start is no reason to stop: the batch goes
    // on with those that did, or in this thread alone.
    std::vector<std::thread> workers;
    workers.reserve(size_t(jobs));
    QString notStarted;
    for (int j = 0; j < jobs; ++j) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++running;
        }
        try {
            workers.emplace_back(work);
        } catch (const std::system_error &e) {
            std::lock_guard<std::mutex> lock(mutex);
            --running;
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
    const bool alone = workers.empty();

    BatchSummary summary;
    summary.rows = qint64(rows.size());
    BatchProgress progress;
    progress.rows = summary.rows;
    const auto report = [&](RowResult &r) {
        const RowOutcome &o = r.outcome;
        switch (o.status) {
        case RowOutcome::Written:
        case RowOutcome::WouldBeWritten:
            ++summary.written;
            ++progress.written;
            break;
        case RowOutcome::Failed:
            ++summary.failed;
            ++progress.failed;
            break;
        case RowOutcome::HeldBack:
            ++summary.heldBack;
            ++progress.failed;
            break;
        }
        if (!o.warnings.isEmpty())
            ++summary.warned;
        observer.rowFinished(o);
    };

    std::vector<RowResult> waiting;
    qint64 oldestWaiting = 0;
    qint64 lastProgress = -ProgressMs;
    const auto release = [&](size_t n) {
        std::lock_guard<std::mutex> lock(mutex);
        inHand -= n;
        room.notify_all();
    };
    for (;;) {
        std::deque<RowResult> got;
        bool workersDone;
        if (alone) {
            const size_t i = stopped() ? rows.size() : next++;
            if (i < rows.size()) {
                got.push_back(guardedRow(rows[i], conflict[i], options));
                ++inHand;
            }
            workersDone = i + 1 >= rows.size();
        } else {
            std::unique_lock<std::mutex> lock(mutex);
            if (queue.empty() && running > 0)
                // A clock jump costs one progress tick at most.
                ready.wait_until(lock, std::chrono::system_clock::now() + std::chrono::milliseconds(ProgressMs));
            got.swap(queue);
            workersDone = running == 0;
        }
        size_t reported = 0;
        for (RowResult &r : got) {
            ++progress.processed;
            if (r.staged) {
                if (waiting.empty())
                    oldestWaiting = clock.elapsed();
                waiting.push_back(std::move(r));
            } else {
                report(r);
                ++reported;
            }
        }
        const auto drop = [&] {
            // Not yet in place: dropping them removes their temporaries, and no target changes.
            summary.notRun += qint64(waiting.size());
            reported += waiting.size();
            waiting.clear();
        };
        if (stopped() && !waiting.empty())
            drop();
        if (!waiting.empty()
            && (workersDone || clock.elapsed() - oldestWaiting >= WaveMs || waiting.size() >= maxWaiting)) {
            if (flushWave(waiting, stopped)) {
                for (RowResult &r : waiting)
                    report(r);
                reported += waiting.size();
                waiting.clear();
            } else {
                drop();
            }
        }
        if (reported > 0)
            release(reported);
        if (clock.elapsed() - lastProgress >= ProgressMs) {
            progress.seconds = double(clock.elapsed()) / 1000.0;
            observer.progress(progress);
            lastProgress = clock.elapsed();
        }
        if (workersDone && waiting.empty())
            break;
    }
    for (std::thread &w : workers)
        w.join();
    // Rows that never started count with the dropped ones.
    summary.notRun = summary.rows - summary.written - summary.failed - summary.heldBack;
    summary.failed += summary.notRun;
    summary.seconds = double(clock.nsecsElapsed()) / 1e9;
    return summary;
}

} // namespace slt
