#pragma once
// Runs the rows of a manifest at the same time, each through its own ObjectBuild, in this
// process. Rows share nothing but the queue their results come back on; a failed row stops no
// other and leaves no output behind.
//
// A row's output counts as written only once it is on disk. By default a batch makes outputs
// durable together: each row writes a temporary beside its target; every so often one flush of
// their file system (syncfs) puts every temporary written so far on disk, and each worker then
// puts its own rows in their targets' places and flushes their folders. An old file stays as it
// was until its rename, and no rename happens before the new content is on disk, as with a
// single save. Sync::Each flushes every output by itself, as a single build does.
//
// Rows run in any order, but are reported in the manifest's.

#include "base/Outcome.h"
#include "checks/Checks.h"
#include "jobs/Manifest.h"

#include <QString>

#include <atomic>
#include <QStringList>

namespace slt {

struct BatchOptions {
    enum class Sync { Together, Each };
    int jobs = 0;        // threads; 0: QThread::idealThreadCount()
    bool check = false;  // run the pre-save checks on every row
    bool dryRun = false; // write nothing, do everything else
    bool strict = false; // a row with warnings is not written (implies check)
    bool makeFolders = false; // a row that is otherwise fine makes its output's missing folders
    Sync sync = Sync::Together;
    // Set (from a signal handler too) to stop: no further row starts, rows staged but not yet in
    // their targets' places are dropped with their temporaries, and every row not written that
    // way is reported as Stopped.
    const std::atomic<bool> *stop = nullptr;
};

struct RowOutcome {
    // Stopped: a stop request came before the row was run or put in place; its target is unchanged.
    enum Status { Written, WouldBeWritten, Failed, HeldBack, Stopped };
    int row = 0;
    qsizetype line = 0;
    QString lod0;
    QString output;
    Status status = Failed;
    mw::Report report;        // what the row had to say, in order
    QList<Warning> warnings;
};

struct BatchProgress {
    qint64 rows = 0;
    qint64 processed = 0; // rows whose work is done (written ones may still wait for their flush)
    qint64 written = 0;   // written and on disk, or would be written in a dry run
    qint64 failed = 0;    // failed or held back
    double seconds = 0;   // since the first row started
    bool dryRun = false;  // written counts the rows that would be written
};

class BatchObserver {
public:
    virtual ~BatchObserver() = default;
    // Both are called in the thread that called runBatch, never two at once. Every row comes
    // once, in the manifest's order.
    virtual void rowFinished(const RowOutcome &outcome) = 0;
    // About ten times a second while rows run.
    virtual void progress(const BatchProgress &) {}
    // Something about the batch as a whole worth saying ("only 3 of 8 worker threads ...").
    virtual void notice(const QString &) {}
};

struct BatchSummary {
    qint64 rows = 0;
    qint64 written = 0;
    qint64 failed = 0;
    qint64 heldBack = 0;
    qint64 warned = 0; // rows with warnings
    qint64 stopped = 0; // rows a stop request left unwritten
    double seconds = 0;
};

// Rows that would get in each other's way are failed before anything runs: a second row with
// the same output, a row whose output is another row's source, and a row whose output is the
// manifest itself.
BatchSummary runBatch(const Manifest &manifest, const BatchOptions &options, BatchObserver &observer);

} // namespace slt
