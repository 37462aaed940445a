#pragma once
// runBatch on a thread of its own, for a window: its observer's calls arrive as queued signals in
// the owner's thread, and stop() stops it as Ctrl+C stops `meshwright-cli batch`.

#include "jobs/Batch.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace slt {

class BatchRun : public QObject {
    Q_OBJECT
public:
    explicit BatchRun(QObject *parent = nullptr);
    ~BatchRun() override; // stops and waits

    // options.stop is this run's own, which stop() sets. finished() comes once the thread is done;
    // until then running() is true and start() refuses another.
    bool start(Manifest manifest, BatchOptions options); // false while one runs
    // As Ctrl+C stops a batch: no further row starts, rows not in their targets' places are dropped
    // with their temporaries and reported as Stopped. From any thread.
    void stop();
    bool running() const;

signals:
    void rowFinished(const slt::RowOutcome &outcome);
    void progress(const slt::BatchProgress &progress);
    void notice(const QString &text);
    void finished(const slt::BatchSummary &summary);

private:
    QThread *m_thread = nullptr;
    bool m_running = false;
    std::atomic<bool> m_stop{false};
};

} // namespace slt

Q_DECLARE_METATYPE(slt::RowOutcome)
Q_DECLARE_METATYPE(slt::BatchProgress)
Q_DECLARE_METATYPE(slt::BatchSummary)
