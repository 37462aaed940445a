#include "jobs/BatchRun.h"

#include "platform/Process.h"

#include <QPointer>
#include <QThread>

namespace slt {

namespace {

// In the batch's thread: each call becomes a signal, which Qt queues to the owner's thread.
class Relay : public BatchObserver {
public:
    explicit Relay(BatchRun *run) : m_run(run) {}
    void rowFinished(const RowOutcome &outcome) override { emit m_run->rowFinished(outcome); }
    void progress(const BatchProgress &progress) override
    {
        // A window's batch runs beside what the window holds, in a process that goes on after it:
        // what the rows done so far freed goes back to the system as it runs, not once at the end.
        mw::returnFreeMemory();
        emit m_run->progress(progress);
    }
    void notice(const QString &text) override { emit m_run->notice(text); }

private:
    BatchRun *m_run;
};

} // namespace

BatchRun::BatchRun(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<slt::RowOutcome>();
    qRegisterMetaType<slt::BatchProgress>();
    qRegisterMetaType<slt::BatchSummary>();
}

BatchRun::~BatchRun()
{
    stop();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool BatchRun::start(Manifest manifest, BatchOptions options)
{
    if (m_running)
        return false;
    m_running = true;
    m_stop.store(false);
    options.stop = &m_stop;
    m_thread = QThread::create([this, manifest = std::move(manifest), options] {
        Relay relay(this);
        const BatchSummary summary = runBatch(manifest, options, relay);
        // Once the thread is done, in the owner's thread, so that running() is false there and a
        // new batch may start from the slot. Dropped with this object when it goes first.
        QMetaObject::invokeMethod(
            this,
            [this, summary] {
                if (m_thread) {
                    m_thread->wait();
                    delete m_thread;
                    m_thread = nullptr;
                }
                m_running = false;
                emit finished(summary);
            },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("batch"));
    m_thread->start();
    return true;
}

void BatchRun::stop() { m_stop.store(true); }

bool BatchRun::running() const { return m_running; }

} // namespace slt
