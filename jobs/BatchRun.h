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

    bool start(Manifest manifest, BatchOptions options); // false while one runs
    void stop();                                         // as Ctrl+C stops a batch
    bool running() const;

signals:
    void rowFinished(const slt::RowOutcome &outcome);
    void progress(const slt::BatchProgress &progress);
    void notice(const QString &text);
    void finished(const slt::BatchSummary &summary);

private:
    QThread *m_thread = nullptr;
    std::atomic<bool> m_stop{false};
};

} // namespace slt

Q_DECLARE_METATYPE(slt::RowOutcome)
Q_DECLARE_METATYPE(slt::BatchProgress)
Q_DECLARE_METATYPE(slt::BatchSummary)
